/*
 * Checks the bytes a PrinterOutput sends to a fake port and the column it counts. A table drives
 * most of it: each case gets its own port and printer, is brought to a start column, acts once,
 * and is compared with the port's paper and the printer's column.
 */
#include "printer/printer_output.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/run_error.h"
#include "fakes.h"

namespace dualreflex::testing {
namespace {

TEST(PrinterOutput, StatusBitsThatMeanNothingAreIgnored) {
  FakePrinterPort port;
  port.faultAt = 0;
  // The sum is 214, which leaves bits 1, 8 and 32 clear.
  port.faultStatus = 2 | 4 | 16 | 64 | 128;
  PrinterOutput printer(port);
  EXPECT_NO_THROW(printer.printerWriteText("A", 0));
}

struct Case {
  const char* name;
  int startColumn;
  std::function<void(PrinterOutput&)> act;
  std::string wantBytes;  // after the start column's blanks
  int wantColumn;
};

// Thirty characters put the edge between two cases: 50 + 30 = 80 just fits, 51 + 30 = 81 does not.
// Tab targets count from 1 and wantColumn from 0, so tab 16 ends at 15. Tab 257 aiming at column 1
// fits a reduction by 256; taking off 80s alone would give 17.
const std::string k30(30, 'T');

// clang-format off
const Case kCases[] = {
    {"text ending at column 80 breaks the line at once", 50,
     [](PrinterOutput& p) { p.printerWriteText(k30, 0); p.printerEndLine(0); }, k30 + "\r\n\r\n", 0},
    {"text one column too long starts a new line", 51, [](PrinterOutput& p) { p.printerWriteText(k30, 0); },
     "\r\n" + k30, 30},
    {"long text breaks after every 80th character", 0,
     [](PrinterOutput& p) { p.printerWriteText(std::string(100, 'L'), 0); },
     std::string(80, 'L') + "\r\n" + std::string(20, 'L'), 20},
    {"tab behind the column ends the line", 20, [](PrinterOutput& p) { p.printerTabTo(16, 0); },
     "\r\n" + std::string(15, ' '), 15},
    {"tab at its column sends nothing", 15, [](PrinterOutput& p) { p.printerTabTo(16, 0); }, "", 15},
    {"tab(100) aims at column 20", 0, [](PrinterOutput& p) { p.printerTabTo(100, 0); }, std::string(19, ' '),
     19},
    {"tab(0), (1) and (257) aim at column 1", 5,
     [](PrinterOutput& p) { p.printerTabTo(0, 0); p.printerTabTo(1, 0); p.printerTabTo(257, 0); }, "\r\n", 0},
    {"control codes are sent and not counted", 0, [](PrinterOutput& p) { p.printerWriteText("A\tB\x0c", 0); },
     "A\tB\x0c", 2},
    {"a number's text is fitted whole", 70, [](PrinterOutput& p) { p.printerWriteNumber(0.1f, 0); },
     "\r\n .1000000014901161 ", 19},
};
// clang-format on

TEST(PrinterOutput, LinesFitBreakAndTabAsTheTableSays) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakePrinterPort port;
    PrinterOutput printer(port);
    // Real blanks move the printer's own count; a start column of 80 or more would already break
    // the line here.
    printer.printerWriteText(std::string(c.startColumn, ' '), 0);
    c.act(printer);
    EXPECT_EQ(port.paper, std::string(c.startColumn, ' ') + c.wantBytes);
    EXPECT_EQ(printer.printerColumn(), c.wantColumn);
  }
}

}  // namespace
}  // namespace dualreflex::testing
