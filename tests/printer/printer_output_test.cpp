#include "printer/printer_output.h"

#include <gtest/gtest.h>

#include <functional>

#include "calculator/results.h"
#include "console/run_error.h"
#include "fakes.h"

namespace dualreflex::testing {
namespace {

const std::string kWorkedReport =
    "               DOUBLE-CHAMBER REFLEX DESIGN\r\n"
    "\r\n"
    "\r\n"
    "V1 =  40 \r\n"
    "V2 =  20 \r\n"
    "F1 =  40  HZ\r\n"
    "F2 =  77.19999694824219  HZ\r\n"
    "D  =  5 \r\n"
    "LVD =  6.393235683441162 (DAMPED BOX)\r\n";

DesignRecord workedDesign() {
  DesignRecord r;
  r.VB = 60;
  r.F1 = 40;
  r.D = 5;
  computeDesign(r, UnitSystem::metric);
  return r;
}

TEST(PrintedReport, WorkedExampleByteForByteAsOneJob) {
  FakePrinterPort port;
  PrinterOutput printer(port);
  printReport(printer, workedDesign());
  EXPECT_EQ(port.paper, kWorkedReport);
  EXPECT_EQ(port.jobs, 1);
  printReport(printer, workedDesign());
  EXPECT_EQ(port.paper, kWorkedReport + kWorkedReport);
  EXPECT_EQ(port.jobs, 2);
}

TEST(PrintedReport, YesToThePrintQuestionPrintsAndNothingElseReachesThePaper) {
  Harness h;
  h.keyboard.type("1\rY\rTEST\r60\r40\r5\rY\rN\r2\r");
  const auto outcome = h.run();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->exitStatus, 0);
  EXPECT_EQ(h.port.paper, kWorkedReport);
}

TEST(PrinterOutput, FaultStopsAtItsByteWithTheErrorOfTheHighestBit) {
  struct Case {
    std::uint8_t status;
    std::uint16_t error;
  } cases[] = {{32, 27}, {8, 57}, {1, 24}, {33, 27}, {9, 57}, {41, 27}, {32 | 2 | 128, 27},
               {1 | 64, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    FakePrinterPort port;
    port.faultAt = 100;
    port.faultStatus = c.status;
    PrinterOutput printer(port);
    try {
      printReport(printer, workedDesign());
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number, c.error);
    }
    EXPECT_EQ(port.paper, kWorkedReport.substr(0, 100));
    EXPECT_EQ(port.jobs, 0);
  }
}

TEST(PrinterOutput, StatusBitsThatMeanNothingAreIgnored) {
  FakePrinterPort port;
  port.faultAt = 0;
  port.faultStatus = 2 | 4 | 16 | 64 | 128;
  PrinterOutput printer(port);
  EXPECT_NO_THROW(printer.printerWriteText("A"));
}

struct Case {
  const char* name;
  int startColumn;
  std::function<void(PrinterOutput&)> act;
  std::string wantBytes;  // after the start column's blanks
  int wantColumn;
};

const std::string k30(30, 'T');

const Case kCases[] = {
    {"text ending at column 80 breaks the line at once", 50,
     [](PrinterOutput& p) { p.printerWriteText(k30); p.printerEndLine(); }, k30 + "\r\n\r\n", 0},
    {"text one column too long starts a new line", 51, [](PrinterOutput& p) { p.printerWriteText(k30); },
     "\r\n" + k30, 30},
    {"long text breaks after every 80th character", 0,
     [](PrinterOutput& p) { p.printerWriteText(std::string(100, 'L')); },
     std::string(80, 'L') + "\r\n" + std::string(20, 'L'), 20},
    {"tab behind the column ends the line", 20, [](PrinterOutput& p) { p.printerTabTo(16); },
     "\r\n" + std::string(15, ' '), 15},
    {"tab at its column sends nothing", 15, [](PrinterOutput& p) { p.printerTabTo(16); }, "", 15},
    {"tab(100) aims at column 20", 0, [](PrinterOutput& p) { p.printerTabTo(100); }, std::string(19, ' '),
     19},
    {"tab(0), (1) and (257) aim at column 1", 5,
     [](PrinterOutput& p) { p.printerTabTo(0); p.printerTabTo(1); p.printerTabTo(257); }, "\r\n", 0},
    {"control codes are sent and not counted", 0, [](PrinterOutput& p) { p.printerWriteText("A\tB\x0c"); },
     "A\tB\x0c", 2},
    {"a number's text is fitted whole", 70, [](PrinterOutput& p) { p.printerWriteNumber(0.1f); },
     "\r\n .1000000014901161 ", 19},
};

TEST(PrinterOutput, LinesFitBreakAndTabAsTheTableSays) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakePrinterPort port;
    PrinterOutput printer(port);
    printer.printerWriteText(std::string(c.startColumn, ' '));
    c.act(printer);
    EXPECT_EQ(port.paper, std::string(c.startColumn, ' ') + c.wantBytes);
    EXPECT_EQ(printer.printerColumn(), c.wantColumn);
  }
}

}  // namespace
}  // namespace dualreflex::testing
