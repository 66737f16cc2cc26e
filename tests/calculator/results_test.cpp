/*
 * Checks the result screen by typing whole designs and reading back the display: first the full
 * screen, then the lines that move with the length of the name, then unusual values. The keys stop
 * at a question still to be answered, so the results are on the screen when it is read.
 */
#include "calculator/results.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace dualreflex::testing {
namespace {

const std::string kWorkedExample =
    "               DOUBLE-CHAMBER REFLEX DESIGN\n"
    "\n"
    "\n"
    "\n"
    "TEST\n"
    "\n"
    "V1 =  40\n"
    "V2 =  20\n"
    "F1 =  40  HZ\n"
    "F2 =  77.19999694824219  HZ\n"
    "D =  5\n"
    "LVD =  6.393235683441162 (DAMPED BOX)\n"
    "\n"
    "ALL 3 PORTS\n"
    "\n"
    "LINE PRINT OUTPUT (Y)? N\n"
    "\n"
    "ANOTHER DUAL-CHAMBER REFLEX DESIGN (Y)?" +
    std::string(7, '\n');

TEST(ResultScreen, WorkedExampleWholeScreen) {
  Harness h;
  h.keyboard.type("1\rY\rTEST\r60\r40\r5\rN\r");
  EXPECT_FALSE(h.run());
  EXPECT_EQ(screenText(h.display.grid), kWorkedExample);
}

TEST(ResultScreen, ValueLinesFollowTheNameAsItWraps) {
  struct Case {
    std::string name;
    int firstValueLine;
  } cases[] = {{"", 7},
               {std::string(79, 'n'), 7},
               {std::string(80, 'n'), 8},
               {std::string(160, 'n'), 9},
               {std::string(255, 'n'), 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    Harness h;
    h.keyboard.type("1\rY\r" + c.name + "\r60\r40\r5\r");
    EXPECT_FALSE(h.run());
    EXPECT_EQ(lineText(h.display.grid, 5), c.name.substr(0, 80));
    EXPECT_EQ(lineText(h.display.grid, c.firstValueLine - 1), "");
    EXPECT_EQ(lineText(h.display.grid, c.firstValueLine), "V1 =  40");
    EXPECT_EQ(lineText(h.display.grid, c.firstValueLine + 5),
              "LVD =  6.393235683441162 (DAMPED BOX)");
    EXPECT_EQ(lineText(h.display.grid, c.firstValueLine + 9), "LINE PRINT OUTPUT (Y)?");
  }
}

TEST(ResultScreen, ValueLinesOfUnusualDesigns) {
  // With a volume of -60 the first term is about -1.02, and taking off the diameter of 5 gives
  // -6.02. With no diameter both terms are zero; the negative volume can give that zero a minus
  // sign, yet the line must read 0.
  struct Case {
    const char* name;
    const char* keys;
    std::vector<std::pair<int, std::string>> lines;  // line number, its text
  } cases[] = {
      {"a negative quantity takes the sign position",
       "1\rN\rNEG\r-60\r40\r5\r",
       {{7, "V1 = -40"}, {12, "LVD = -6.02224063873291 (DAMPED BOX)"}}},
      {"a zero diameter shows zero",
       "1\rY\r\r-60\r40\r0\r",
       {{5, ""}, {11, "D =  0"}, {12, "LVD =  0 (DAMPED BOX)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.keyboard.type(c.keys);
    EXPECT_FALSE(h.run());
    for (const auto& [line, text] : c.lines)
      EXPECT_EQ(lineText(h.display.grid, line), text) << line;
  }
}

}  // namespace
}  // namespace dualreflex::testing
