#pragma once
#include <string>
#include <string_view>

#include "calculator/design.h"
#include "console/line_input.h"
#include "console/run_error.h"
#include "console/screen.h"
#include "printer/printer_output.h"

namespace dualreflex {

/// An answer means yes only when it is exactly the one-character text "Y".
bool isYes(std::string_view answer);

/// The run-time error line: "Error", the number, " at pgm-ctr:", the position.
std::string errorLine(const RunError& error);

/// How a run ended.
struct Outcome {
  int exitStatus = 0;
  /// The error line of a run-time error, for the normal terminal; empty after an orderly end.
  std::string errorLine;
};

/// The program's control flow: the menu, the design dialogue as often as the
/// user asks, the orderly end and the run-time error stop.
class Program {
 public:
  Program(Screen& screen, LineInput& input, PrinterOutput& printer)
      : screen_(screen), input_(input), printer_(printer) {}

  /// Runs until the user ends the program or a run-time error stops it.
  Outcome run();

 private:
  /// Returns when the user picks the end entry.
  void runMenu();
  void runDesign();
  Outcome endProgram(int exitStatus);
  Outcome stopWithError(const RunError& error);

  Screen& screen_;
  LineInput& input_;
  PrinterOutput& printer_;
  DesignRecord design_;
};

}  // namespace dualreflex
