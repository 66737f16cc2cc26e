#include <gtest/gtest.h>

#include "base/run_error.h"
#include "calculator/error_positions.h"
#include "calculator/results.h"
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
    EXPECT_EQ(port.paper, kWorkedReport.substr(0, 100));
    EXPECT_EQ(port.jobs, 0);
  }
}

TEST(PrintedReport, EveryPrinterCallHasItsOwnPosition) {
  // A fault at each byte of the report names the call that sent that byte.
  std::vector<std::uint16_t> seen;
  for (std::size_t at = 0; at < kWorkedReport.size(); ++at) {
    FakePrinterPort port;
    port.faultAt = at;
    port.faultStatus = printer_status::kIoError;
    PrinterOutput paper(port);
    try {
      printReport(paper, workedDesign());
      ADD_FAILURE() << "no error at byte " << at;
    } catch (const RunError& e) {
      if (seen.empty() || seen.back() != e.position) seen.push_back(e.position);
    }
  }
  using namespace position;
  std::vector<std::uint16_t> want = {kReportTab, kReportHeading, kReportHeadingLineEnds[0],
                                     kReportHeadingLineEnds[1], kReportHeadingLineEnds[2]};
  const std::pair<ValueLine, bool> lines[] = {{kV1Line, false}, {kV2Line, false}, {kF1Line, true},
                                              {kF2Line, true},  {kDLine, false},  {kLVDLine, true}};
  for (const auto& [line, hasSuffix] : lines) {
    want.push_back(line.paperLabel);
    want.push_back(line.paperNumber);
    if (hasSuffix) want.push_back(line.paperSuffix);
    want.push_back(line.paperLineEnd);
  }
  EXPECT_EQ(seen, want);
}

}  // namespace
}  // namespace dualreflex::testing
