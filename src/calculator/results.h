#pragma once
#include "calculator/design.h"
#include "console/screen.h"
#include "printer/printer_output.h"

namespace dualreflex {

/// Clears the screen and writes the results of `design`, leaving the cursor
/// in column 1 of the line for the print question.
void showResults(Screen& screen, const DesignRecord& design);

/// Prints the nine-line paper report of `design` and hands it to the printer.
void printReport(PrinterOutput& paper, const DesignRecord& design);

}  // namespace dualreflex
