/*
 * Prints one worked design through PrinterOutput into a fake port and compares what arrives byte
 * for byte. The expected text is kept once, in kWorkedReport, and the fault tests cut it short at
 * a chosen byte. There the port is told at which byte and with which status to fail, and the
 * RunError that comes out is checked for its number or its position.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/run_error.h"
#include "calculator/results.h"
#include "fakes.h"

namespace dualreflex::testing {
namespace {

// A number brings a blank on both sides, so "V1 = " followed by " 40 " leaves two blanks before
// the 40 and one at the end of the line.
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

TEST(PrintedReport, WorkedExampleByteForByteAsOneJob) {
  FakePrinterPort port;
  PrinterOutput paper(port);
  printReport(paper, workedDesign());
  EXPECT_EQ(port.paper, kWorkedReport);
  EXPECT_EQ(port.jobs, 1);
  printReport(paper, workedDesign());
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

TEST(PrintedReport, FaultStopsAtItsByteWithTheErrorOfTheHighestBit) {
  // Bits 32, 8 and 1 decide, in that order: 41 is 32 + 8 + 1 and gives 27, 9 is 8 + 1 and gives
  // 57. Bits 2, 64 and 128 change nothing here.
  struct Case {
    std::uint8_t status;
    std::uint16_t error;
  } cases[] = {{32, 27},           {8, 57},     {1, 24}, {33, 27}, {9, 57}, {41, 27},
               {32 | 2 | 128, 27}, {1 | 64, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    FakePrinterPort port;
    port.faultAt = 100;
    port.faultStatus = c.status;
    PrinterOutput paper(port);
    try {
      printReport(paper, workedDesign());
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number, c.error);
    }
    // Bytes 0 to 99 went out before the fault at 100, and the broken job is not counted.
    EXPECT_EQ(port.paper, kWorkedReport.substr(0, 100));
    EXPECT_EQ(port.jobs, 0);
  }
}

TEST(PrintedReport, EveryPrinterCallHasItsOwnPosition) {
  // The report call by call, with the error position of each: a fault at any
  // byte names the call that sent it.
  const struct {
    const char* bytes;
    // Not an index into this table: 30, 34 and 46 are skipped.
    std::uint16_t position;
  } calls[] = {
      {"               ", 23},
      {"DOUBLE-CHAMBER REFLEX DESIGN", 24},
      {"\r\n", 25},
      {"\r\n", 26},
      {"\r\n", 27},
      {"V1 = ", 28},
      {" 40 ", 29},
      {"\r\n", 31},
      {"V2 = ", 32},
      {" 20 ", 33},
      {"\r\n", 35},
      {"F1 = ", 36},
      {" 40 ", 37},
      {" HZ", 38},
      {"\r\n", 39},
      {"F2 = ", 40},
      {" 77.19999694824219 ", 41},
      {" HZ", 42},
      {"\r\n", 43},
      {"D  = ", 44},
      {" 5 ", 45},
      {"\r\n", 47},
      {"LVD = ", 48},
      {" 6.393235683441162 ", 49},
      {"(DAMPED BOX)", 50},
      {"\r\n", 51},
  };
  std::string report;
  for (const auto& call : calls) {
    for (const char* byte = call.bytes; *byte != '\0'; ++byte) {
      SCOPED_TRACE("byte " + std::to_string(report.size()) + " of '" + call.bytes + "'");
      FakePrinterPort port;
      port.faultAt = report.size();
      port.faultStatus = printer_status::kIoError;
      PrinterOutput paper(port);
      try {
        printReport(paper, workedDesign());
        ADD_FAILURE() << "no error";
      } catch (const RunError& e) {
        EXPECT_EQ(e.position, call.position);
      }
      // Added after the check, so that report.size() is the index of the byte under test while the
      // port is set up.
      report += *byte;
    }
  }
  EXPECT_EQ(report, kWorkedReport);
}

}  // namespace
}  // namespace dualreflex::testing
