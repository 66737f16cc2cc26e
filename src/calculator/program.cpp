/*
 * Runs the interactive dialogue from the menu to the end of the program and turns every way of
 * stopping into an Outcome. The entry point switches the display and enters the menu loop, which
 * starts design rounds; a round asks for units and quantities, computes as it goes, shows the
 * results and prints them on request. All rounds share one design record, filled in step by step.
 * A RunError thrown inside a round is not caught until the entry point, so it ends the whole
 * program rather than returning to the menu.
 */
#include "calculator/program.h"

#include <new>
#include <utility>

#include "calculator/error_positions.h"
#include "calculator/results.h"

namespace dualreflex {

namespace {

constexpr ScreenLine kMenu[] = {
    {25, "DON'T FORGET TO USE CAPS LOCK", 1},
    {0, "1. DOUBLE-CHAMBER REFLEX DESIGN", 1},
    {0, "2. END", 1},
};

constexpr ScreenLine kUnitsScreen[] = {{16, "DOUBLE-CHAMBER REFLEX DESIGN", 3}};

constexpr ScreenLine kQuantitiesHeading[] = {{22, "DOUBLE-CHAMBER REFLEX", 3}};
constexpr ScreenLine kMetricUnits[] = {{0, "VOLUMES IN LITERS; PORT DIA., CM", 2}};
constexpr ScreenLine kImperialUnits[] = {{0, "VOLUMES IN CU FT; PORT DIA, INCHES", 2}};
constexpr ScreenLine kVolumeLegend[] = {
    {0, "VB = TOTAL VOLUME, V1 = LARGE CHAMBER, V2 = SMALL CHAMBER.", 2}};
constexpr ScreenLine kFrequencyLegend[] = {
    {19, "BOX TUNING FREQUENCIES", 2},
    {16, "F1 = LOWER F, F2 = UPPER F", 2},
};

}  // namespace

std::string_view describeRunError(std::uint16_t number) {
  switch (number) {
    case error::kNoScreen:
      return "no suitable screen: standard input and output must be a terminal of at least 80 x 25";
    case error::kOverflow: return "a number is beyond the single-precision range";
    case error::kDivisionByZero: return "division by zero in the vent length: VB or F1 is zero";
    case error::kOutOfStringSpace: return "no room left to keep a typed text";
    case error::kDeviceTimeout: return "no spooler answers, or there is no printer";
    case error::kOutOfPaper: return "the printer is out of paper";
    case error::kDeviceIoError: return "the printer refuses the job";
    default: return "run-time error";
  }
}

// Exact comparison: a lower-case "y", "YES" or an empty answer counts as no, hence the menu's
// reminder about caps lock.
bool isYes(std::string_view answer) { return answer == "Y"; }

// Error 6 at position 12 gives "Error 6  at pgm-ctr: 12 ", with two spaces in the middle and one
// at the end.
std::string errorLine(const RunError& error) {
  return "Error " + std::to_string(error.number) +
         "  at pgm-ctr: " + std::to_string(error.position) + " ";
}

// Never inlined: the web page's module lets only the functions that it names
// catch (src/web/web.cmake).
[[gnu::noinline]] Outcome Program::run() {
  if (!screen_.selectDisplayMode()) {
    // The display was never switched: the error line goes to the normal
    // terminal only, and there is nothing to give back.
    screen_.waitForTones();
    const RunError error{error::kNoScreen, position::kSelectDisplayMode};
    std::string why = screen_.whyUnavailable();
    if (why.empty()) why = describeRunError(error.number);
    return {1, errorLine(error), std::move(why)};
  }
  try {
    runMenu();
  } catch (const RunError& error) {
    return stopWithError(error);
  } catch (const std::bad_alloc&) {
    // A failed allocation carries no position of its own, so it is reported under the one kept for
    // the dialogue's storage.
    return stopWithError({error::kOutOfStringSpace, position::kDialogueStorage});
  } catch (const InputEnded&) {
    // End of input is not a numbered error: the status is 1 and a reason is set, but the error
    // line stays empty.
    Outcome outcome = endProgram(1);
    outcome.reason = "the terminal's input ended";
    return outcome;
  }
  return endProgram(0);
}

// A tab of 0 leaves the column alone. The first line end closes the text and further ones add
// blank lines, so 3 gives two blank lines.
void Program::writeLines(std::span<const ScreenLine> lines) {
  for (const ScreenLine& line : lines) {
    if (line.tab != 0) screen_.tabTo(line.tab);
    screen_.writeItem(line.text);
    for (int i = 0; i < line.lineEnds; ++i) screen_.endLine();
  }
}

// Never inlined into run(), whose every call goes through JavaScript in the
// web page (it catches: src/web/web.cmake).
[[gnu::noinline]] void Program::runMenu() {
  for (;;) {
    screen_.clearScreen();
    writeLines(kMenu);
    const float selection = input_.inputNumber("SELECTION (1 - 2) >", position::kMenuSelection);
    // Comparing floats with == is sound here because 1 and 2 are exact in single precision; 1.5
    // matches neither, so it beeps and the menu is drawn again.
    if (selection == 1) {
      runDesign();
    } else if (selection == 2) {
      return;
    } else {
      screen_.beep();
    }
  }
}

void Program::runDesign() {
  // Declared outside the loop because the condition of a do-while cannot see variables of its
  // body.
  Text againAnswer;
  do {
    askQuantities(askUnits());
    showResults(screen_, design_);
    const Text printAnswer = input_.inputText("LINE PRINT OUTPUT (Y)", position::kPrintAnswer);
    if (isYes(printAnswer)) {
      screen_.updateDisplay();  // the answer's line end, before the spooler is asked
      printReport(paper_, design_);
    }
    screen_.endLine();
    againAnswer =
        input_.inputText("ANOTHER DUAL-CHAMBER REFLEX DESIGN (Y)", position::kAgainAnswer);
  } while (isYes(againAnswer));
}

UnitSystem Program::askUnits() {
  screen_.clearScreen();
  writeLines(kUnitsScreen);
  const Text unitAnswer = input_.inputText("METRIC SYSTEM (Y)", position::kUnitAnswer);
  return isYes(unitAnswer) ? UnitSystem::metric : UnitSystem::imperial;
}

// Each computation step runs as soon as its inputs are in, so that an
// arithmetic failure stops the dialogue before the next question.
void Program::askQuantities(UnitSystem units) {
  screen_.clearScreen();
  writeLines(kQuantitiesHeading);
  writeLines(units == UnitSystem::metric ? kMetricUnits : kImperialUnits);
  writeLines(kVolumeLegend);
  design_.systemName = input_.inputText("ENTER SYSTEM NAME", position::kSystemName);
  screen_.endLine();
  design_.VB = input_.inputNumber("ENTER TOTAL VOLUME, VB", position::kTotalVolume);
  computeChambers(design_);
  screen_.endLine();
  writeLines(kFrequencyLegend);
  design_.F1 = input_.inputNumber("ENTER F1 IN HZ", position::kLowerFrequency);
  computeUpperFrequency(design_);
  design_.D = input_.inputNumber("ENTER PORT DIAMETER, D", position::kPortDiameter);
  computePort(design_);
  // Must come last, since it reads A, FV, V1 and D from the earlier steps. Metric example: VB =
  // 90, F1 = 30 and D = 10 give V1 = 60, A = 78.54 and FV of about 26.64, so LVD is about 54 - 10
  // = 44.
  computeVentLength(design_, units);
}

Outcome Program::endProgram(int exitStatus) {
  screen_.waitForTones();
  screen_.restoreDisplay();
  return {exitStatus, {}, {}};
}

Outcome Program::stopWithError(const RunError& error) {
  screen_.waitForTones();
  screen_.endLine();
  const std::string line = errorLine(error);
  // Written while the dialogue's display is still up; the same line also goes into the outcome, so
  // the caller has it after the display is restored.
  screen_.writeText(line);
  Outcome outcome = endProgram(1);
  outcome.errorLine = line;
  outcome.reason = describeRunError(error.number);
  outcome.errorNumber = error.number;
  return outcome;
}

}  // namespace dualreflex
