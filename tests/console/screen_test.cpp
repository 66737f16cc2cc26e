/*
 * Runs a table of cursor and text cases against a real Screen drawing into an in-memory grid, then
 * checks the bell and long output. Each row places the cursor through moveTo, performs one action,
 * and compares the cursor, the pending scroll flag and chosen lines of the grid. One Screen serves
 * the whole table, so a row relies on moveTo to wipe what the row before it left behind.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <functional>

#include "fakes.h"

namespace dualreflex::testing {
namespace {

// The test framework builds a new fixture for each TEST_F, so display, tones and screen are shared
// between the rows of the table but not between tests.
struct ScreenFixture : ::testing::Test, ScreenRig {
  // Puts the cursor at (line, column) of a blank screen.
  void moveTo(int line, int column) {
    screen.clearScreen();
    for (int i = 1; i < line; ++i) screen.endLine();
    // Column 80 takes 79 blanks, one short of filling the line and wrapping. Column 0 would turn
    // the count into a huge size, so columns start at 1.
    screen.writeText(std::string(column - 1, ' '));
  }
};

struct Case {
  const char* name;
  int line, column;  // where the cursor starts
  std::function<void(Screen&)> act;
  int wantLine, wantColumn;
  bool wantPending;
  // Lines left out of this list go unchecked; an empty text demands a blank line. Texts must not
  // end in blanks, since lineText drops them.
  std::vector<std::pair<int, std::string>> wantLines;  // line number, its text
};

// Has to stay above kCases, which copies it during static initialization; that runs in order of
// definition within a file.
const std::string k80(80, 'X');
// From column 51 it ends exactly at column 80; from column 52 it would need column 81, so these
// two starts test both sides of the fit rule.
const std::string k30(30, 'T');

// clang-format off
const Case kCases[] = {
    {"full line then endLine leaves an empty line", 5, 1,
     [](Screen& s) { s.writeText(k80); s.endLine(); }, 7, 1, false, {{5, k80}, {6, ""}}},
    {"full line 24 defers its scroll", 24, 1, [](Screen& s) { s.writeText(k80); }, 24, 1, true,
     {{24, k80}, {23, ""}}},
    {"deferred scroll then endLine scrolls twice", 24, 1,
     [](Screen& s) { s.writeText(k80); s.endLine(); }, 24, 1, false, {{22, k80}, {23, ""}, {24, ""}}},
    {"empty text keeps a pending scroll", 24, 1,
     [](Screen& s) { s.writeText(k80); s.writeText(""); }, 24, 1, true, {{24, k80}}},
    {"wrap past column 80 on line 24 scrolls at once", 24, 1,
     [](Screen& s) { s.writeText(k80 + "AB"); }, 24, 3, false, {{23, k80}, {24, "AB"}}},
    {"fitting item stays on the line", 3, 51, [](Screen& s) { s.writeItem(k30); }, 4, 1, false,
     {{3, std::string(50, ' ') + k30}}},
    {"item one column too long starts a new line", 3, 52, [](Screen& s) { s.writeItem(k30); }, 4, 31,
     false, {{3, ""}, {4, k30}}},
    {"item longer than a line is not moved", 3, 30,
     [](Screen& s) { s.writeItem(std::string(100, 'L')); }, 4, 50, false,
     {{3, std::string(29, ' ') + std::string(51, 'L')}, {4, std::string(49, 'L')}}},
    {"writeText has no fit rule", 3, 52, [](Screen& s) { s.writeText(k30); }, 4, 2, false,
     {{3, std::string(51, ' ') + std::string(29, 'T')}, {4, "T"}}},
    {"tabTo behind the cursor ends the line", 2, 20, [](Screen& s) { s.tabTo(16); }, 3, 16, false, {}},
    {"tabTo at its column writes nothing", 2, 16, [](Screen& s) { s.tabTo(16); }, 2, 16, false, {}},
    {"tabTo(100) is column 20", 1, 1, [](Screen& s) { s.tabTo(100); }, 1, 20, false, {}},
    {"tabTo(256) is column 16", 1, 1, [](Screen& s) { s.tabTo(256); }, 1, 16, false, {}},
    {"tabTo(0) from column 5 ends the line", 1, 5, [](Screen& s) { s.tabTo(0); }, 2, 1, false, {}},
    {"tabTo(-5), (81) and (257) are column 1", 1, 1,
     [](Screen& s) { s.tabTo(-5); s.tabTo(81); s.tabTo(257); s.tabTo(-32768); }, 1, 1, false, {}},
    {"tab at column 1 goes to column 9", 1, 1, [](Screen& s) { s.writeText("\t"); }, 1, 9, false, {}},
    {"tab at column 75 writes 6 blanks and wraps", 1, 75,
     [](Screen& s) { s.writeText("AAAAAA\x1d\x1d\x1d\x1d\x1d\x1d\t"); }, 2, 1, false, {{1, ""}}},
    {"tab at column 73 of line 24 defers the scroll", 24, 73, [](Screen& s) { s.writeText("\t"); }, 24,
     1, true, {}},
    {"backspace and escape codes are glyphs", 1, 1, [](Screen& s) { s.writeText("A\x08\x1b" "B"); }, 1,
     5, false, {{1, "A\x08\x1b" "B"}}},
    {"line feed and carriage return end the line", 1, 1,
     [](Screen& s) { s.writeText("A\nB\rC"); }, 3, 2, false, {{1, "A"}, {2, "B"}, {3, "C"}}},
    {"form feed clears the screen", 4, 10, [](Screen& s) { s.writeText("AB\x0c" "C"); }, 1, 2, false,
     {{1, "C"}, {4, ""}}},
    {"code 11 homes without erasing", 3, 5, [](Screen& s) { s.writeText("Z\x0b"); }, 1, 1, false,
     {{3, "    Z"}}},
    {"cursor right wraps except on line 24", 24, 80, [](Screen& s) { s.writeText("\x1c"); }, 24, 80,
     false, {}},
    {"cursor right from column 80 wraps", 3, 80, [](Screen& s) { s.writeText("\x1c"); }, 4, 1, false, {}},
    {"cursor left from column 1 goes up", 3, 1, [](Screen& s) { s.writeText("\x1d"); }, 2, 80, false, {}},
    {"cursor left at the top left stays", 1, 1, [](Screen& s) { s.writeText("\x1d\x1e"); }, 1, 1, false,
     {}},
    {"cursor down stops at line 24", 24, 7, [](Screen& s) { s.writeText("\x1f\x1f"); }, 24, 7, false, {}},
    {"cursor up", 5, 7, [](Screen& s) { s.writeText("\x1e"); }, 4, 7, false, {}},
    {"endLine on line 24 scrolls", 24, 1,
     [](Screen& s) { s.writeText("BOTTOM"); s.endLine(); }, 24, 1, false, {{23, "BOTTOM"}, {24, ""}}},
};
// clang-format on

TEST_F(ScreenFixture, WritesMoveTheCursorAndCellsAsTheTableSays) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    moveTo(c.line, c.column);
    c.act(screen);
    // The fake display's grid changes when show() is called, so without this step the text checks
    // could read an older picture.
    screen.updateDisplay();
    EXPECT_EQ(screen.cursor().line, c.wantLine);
    EXPECT_EQ(screen.cursor().column, c.wantColumn);
    EXPECT_EQ(screen.cursor().scrollPending, c.wantPending);
    for (const auto& [line, text] : c.wantLines)
      EXPECT_EQ(lineText(display.grid, line), text) << line;
    EXPECT_EQ(lineText(display.grid, 25), "");
  }
}

TEST_F(ScreenFixture, BellQueuesTheBeepAndDrawsNothing) {
  moveTo(2, 4);
  screen.writeText("\x07");
  // Tones sound in the background. Once they are done the list is complete and can be read without
  // its lock.
  screen.waitForTones();
  // Stops the test before the list is indexed if no tone was recorded.
  ASSERT_EQ(speaker.count(), 1u);
  EXPECT_EQ(speaker.sounded[0].tone.divisor, 1492);
  EXPECT_EQ(speaker.sounded[0].tone.durationTicks, 144);
  EXPECT_EQ(screen.cursor().column, 4);
  EXPECT_EQ(screenText(display.grid), std::string(24, '\n'));
}

TEST_F(ScreenFixture, LongOutputNeverReachesLine25) {
  screen.clearScreen();
  for (int i = 0; i < 200; ++i) screen.writeText("LINE " + std::to_string(i) + " " + k80);
  screen.updateDisplay();
  EXPECT_EQ(lineText(display.grid, 25), "");
  EXPECT_LE(screen.cursor().line, 24);
}

}  // namespace
}  // namespace dualreflex::testing
