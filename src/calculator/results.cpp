/*
 * Writes one finished design as a screen page and as a paper report. Both walk the same table of
 * six value lines, so they show the same quantities in the same order, while headings and spacing
 * are their own. Every write to paper, and every number on the screen, has a position that tells
 * where a run-time error arose.
 */
#include "calculator/results.h"

#include <array>
#include <string_view>

#include "base/number_text.h"
#include "base/run_error.h"
#include "calculator/error_positions.h"

namespace dualreflex {

namespace {

constexpr std::string_view kHeading = "DOUBLE-CHAMBER REFLEX DESIGN";
constexpr std::int16_t kHeadingColumn = 16;

struct ValueLine {
  std::string_view screenLabel;
  std::string_view paperLabel;
  // A pointer to a member, so that one loop can read a different field of the design for each
  // line.
  float DesignRecord::*quantity;
  std::string_view suffix;
  position::ValueLine at;
};

// The paper label of D has a second blank, which puts its equals sign under those of V1 to F2; the
// screen label has not.
constexpr std::array<ValueLine, 6> kValueLines{{
    {"V1 = ", "V1 = ", &DesignRecord::V1, "", position::kV1Line},
    {"V2 = ", "V2 = ", &DesignRecord::V2, "", position::kV2Line},
    {"F1 = ", "F1 = ", &DesignRecord::F1, " HZ", position::kF1Line},
    {"F2 = ", "F2 = ", &DesignRecord::F2, " HZ", position::kF2Line},
    {"D = ", "D  = ", &DesignRecord::D, "", position::kDLine},
    {"LVD = ", "LVD = ", &DesignRecord::LVD, "(DAMPED BOX)", position::kLVDLine},
}};

}  // namespace

void showResults(Screen& screen, const DesignRecord& design) {
  screen.clearScreen();
  screen.tabTo(kHeadingColumn);
  screen.writeItem(kHeading);
  for (int i = 0; i < 4; ++i) screen.endLine();
  screen.writeItem(design.systemName);
  screen.endLine();
  screen.endLine();
  for (const ValueLine& line : kValueLines) {
    const auto number = formatNumber(design.*line.quantity);
    screen.writeItem(line.screenLabel);
    // The label is already on the screen when a number that cannot be formatted raises the error,
    // so the line stops right after it.
    if (!number) raiseRunError(error::kOverflow, line.at.screenNumber);
    screen.writeItem(*number);
    if (!line.suffix.empty()) screen.writeItem(line.suffix);
    screen.endLine();
  }
  screen.endLine();
  screen.writeItem("ALL 3 PORTS");
  screen.endLine();
  screen.endLine();
}

void printReport(PrinterOutput& paper, const DesignRecord& design) {
  paper.printerTabTo(kHeadingColumn, position::kReportTab);
  paper.printerWriteText(kHeading, position::kReportHeading);
  // The table of positions also sets the number of line ends: one for each entry.
  for (const std::uint16_t at : position::kReportHeadingLineEnds) paper.printerEndLine(at);
  for (const ValueLine& line : kValueLines) {
    paper.printerWriteText(line.paperLabel, line.at.paperLabel);
    paper.printerWriteNumber(design.*line.quantity, line.at.paperNumber);
    if (!line.suffix.empty()) paper.printerWriteText(line.suffix, line.at.paperSuffix);
    paper.printerEndLine(line.at.paperLineEnd);
  }
  paper.printerEndJob(position::kReportEndJob);
}

}  // namespace dualreflex
