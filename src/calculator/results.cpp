#include "calculator/results.h"

#include <array>
#include <string_view>

#include "console/number_text.h"
#include "console/run_error.h"

namespace dualreflex {

namespace {

constexpr std::string_view kHeading = "DOUBLE-CHAMBER REFLEX DESIGN";
constexpr std::int16_t kHeadingColumn = 16;

struct ValueLine {
  std::string_view screenLabel;
  std::string_view paperLabel;
  float DesignRecord::*quantity;
  std::string_view suffix;
};

constexpr std::array<ValueLine, 6> kValueLines{{
    {"V1 = ", "V1 = ", &DesignRecord::V1, ""},
    {"V2 = ", "V2 = ", &DesignRecord::V2, ""},
    {"F1 = ", "F1 = ", &DesignRecord::F1, " HZ"},
    {"F2 = ", "F2 = ", &DesignRecord::F2, " HZ"},
    {"D = ", "D  = ", &DesignRecord::D, ""},
    {"LVD = ", "LVD = ", &DesignRecord::LVD, "(DAMPED BOX)"},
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
    if (!number) raiseRunError(error::kOverflow, position::kResultNumber);
    screen.writeItem(*number);
    if (!line.suffix.empty()) screen.writeItem(line.suffix);
    screen.endLine();
  }
  screen.endLine();
  screen.writeItem("ALL 3 PORTS");
  screen.endLine();
  screen.endLine();
}

void printReport(PrinterOutput& printer, const DesignRecord& design) {
  printer.printerTabTo(kHeadingColumn);
  printer.printerWriteText(kHeading);
  for (int i = 0; i < 3; ++i) printer.printerEndLine();
  for (const ValueLine& line : kValueLines) {
    printer.printerWriteText(line.paperLabel);
    printer.printerWriteNumber(design.*line.quantity);
    if (!line.suffix.empty()) printer.printerWriteText(line.suffix);
    printer.printerEndLine();
  }
  printer.printerEndJob();
}

}  // namespace dualreflex
