#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/run_error.h"
#include "base/text.h"
#include "calculator/design.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "printer/printer_output.h"

namespace dualreflex {

/// An answer means yes only when it is exactly the one-character text "Y".
bool isYes(std::string_view answer);

/// What run-time error `number` means, in words.
std::string_view describeRunError(std::uint16_t number);

/// The run-time error line: "Error", the number, " at pgm-ctr:", the position.
std::string errorLine(const RunError& error);

/// How a run ended.
struct Outcome {
  int exitStatus = 0;
  /// The error line of a run-time error, for the normal terminal; empty after an orderly end.
  std::string errorLine;
  /// Why the run stopped, in words, for standard error; empty after an orderly end.
  std::string reason;
  /// The run-time error's number; 0 when there was none.
  std::uint16_t errorNumber = 0;
};

/// One fixed line of a dialogue screen: blanks up to column `tab` (none when
/// 0), the text as one item, then `lineEnds` line ends.
struct ScreenLine {
  std::int16_t tab;
  std::string_view text;
  int lineEnds;
};

/// The program's control flow: the menu, the design dialogue as often as the
/// user asks, the orderly end and the run-time error stop.
class Program {
 public:
  Program(Screen& screen, LineInput& input, PrinterOutput& paper)
      : screen_(screen), input_(input), paper_(paper) {}

  /// Runs until the user ends the program, a run-time error stops it or the
  /// keyboard's input ends.
  Outcome run();

 private:
  /// Returns when the user picks the end entry.
  void runMenu();
  void runDesign();
  UnitSystem askUnits();
  void askQuantities(UnitSystem units);
  void writeLines(std::span<const ScreenLine> lines);
  Outcome endProgram(int exitStatus);
  Outcome stopWithError(const RunError& error);

  Screen& screen_;
  LineInput& input_;
  PrinterOutput& paper_;
  DesignRecord design_;
};

}  // namespace dualreflex
