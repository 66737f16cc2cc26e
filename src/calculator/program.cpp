#include "calculator/program.h"

#include "calculator/results.h"

namespace dualreflex {

bool isYes(std::string_view answer) { return answer == "Y"; }

std::string errorLine(const RunError& error) {
  return "Error " + std::to_string(error.number) + "  at pgm-ctr: " +
         std::to_string(error.position) + " ";
}

Outcome Program::run() {
  if (!screen_.selectDisplayMode()) {
    // The display was never switched: the error line goes to the normal
    // terminal only, and there is nothing to give back.
    screen_.waitForTones();
    return {1, errorLine({error::kNoScreen, position::kSelectDisplayMode})};
  }
  try {
    runMenu();
  } catch (const RunError& error) {
    return stopWithError(error);
  }
  return endProgram(0);
}

void Program::runMenu() {
  for (;;) {
    screen_.clearScreen();
    screen_.tabTo(25);
    screen_.writeItem("DON'T FORGET TO USE CAPS LOCK");
    screen_.endLine();
    screen_.writeItem("1. DOUBLE-CHAMBER REFLEX DESIGN");
    screen_.endLine();
    screen_.writeItem("2. END");
    screen_.endLine();
    const float selection = input_.inputNumber("SELECTION (1 - 2) >", position::kMenuSelection);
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
  Text againAnswer;
  do {
    screen_.clearScreen();
    screen_.tabTo(16);
    screen_.writeItem("DOUBLE-CHAMBER REFLEX DESIGN");
    screen_.endLine();
    screen_.endLine();
    screen_.endLine();
    const Text unitAnswer = input_.inputText("METRIC SYSTEM (Y)", position::kUnitAnswer);
    const UnitSystem units = isYes(unitAnswer) ? UnitSystem::metric : UnitSystem::imperial;

    screen_.clearScreen();
    screen_.tabTo(22);
    screen_.writeItem("DOUBLE-CHAMBER REFLEX");
    screen_.endLine();
    screen_.endLine();
    screen_.endLine();
    screen_.writeItem(units == UnitSystem::metric ? "VOLUMES IN LITERS; PORT DIA., CM"
                                                  : "VOLUMES IN CU FT; PORT DIA, INCHES");
    screen_.endLine();
    screen_.endLine();
    screen_.writeItem("VB = TOTAL VOLUME, V1 = LARGE CHAMBER, V2 = SMALL CHAMBER.");
    screen_.endLine();
    screen_.endLine();
    design_.systemName = input_.inputText("ENTER SYSTEM NAME", position::kSystemName);
    screen_.endLine();
    design_.VB = input_.inputNumber("ENTER TOTAL VOLUME, VB", position::kTotalVolume);
    computeChambers(design_);
    screen_.endLine();
    screen_.tabTo(19);
    screen_.writeItem("BOX TUNING FREQUENCIES");
    screen_.endLine();
    screen_.endLine();
    screen_.tabTo(16);
    screen_.writeItem("F1 = LOWER F, F2 = UPPER F");
    screen_.endLine();
    screen_.endLine();
    design_.F1 = input_.inputNumber("ENTER F1 IN HZ", position::kLowerFrequency);
    computeUpperFrequency(design_);
    design_.D = input_.inputNumber("ENTER PORT DIAMETER, D", position::kPortDiameter);
    computePort(design_);
    computeVentLength(design_, units);

    showResults(screen_, design_);
    const Text printAnswer = input_.inputText("LINE PRINT OUTPUT (Y)", position::kPrintAnswer);
    if (isYes(printAnswer)) printReport(printer_, design_);
    screen_.endLine();
    againAnswer = input_.inputText("ANOTHER DUAL-CHAMBER REFLEX DESIGN (Y)", position::kAgainAnswer);
  } while (isYes(againAnswer));
}

Outcome Program::endProgram(int exitStatus) {
  screen_.waitForTones();
  screen_.restoreDisplay();
  return {exitStatus, {}};
}

Outcome Program::stopWithError(const RunError& error) {
  screen_.waitForTones();
  screen_.endLine();
  screen_.writeText("Error");
  screen_.writeText(" " + std::to_string(error.number) + " ");
  screen_.writeText(" at pgm-ctr:");
  screen_.writeText(" " + std::to_string(error.position) + " ");
  Outcome outcome = endProgram(1);
  outcome.errorLine = errorLine(error);
  return outcome;
}

}  // namespace dualreflex
