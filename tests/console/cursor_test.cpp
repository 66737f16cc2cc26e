// The input cursor is an inversion of the cell at the write position: drawn
// and removed by inverting, so that a code that does not move the cursor
// hides it, and one that moves it without drawing leaves the old cell inverted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/line_input.h"
#include "fakes.h"

namespace dualreflex::testing {
namespace {

struct CursorCase {
  const char* name;
  int promptLine;  // the line on which the prompt starts
  std::string prompt;
  std::string keys;  // the last key is not followed by Enter unless given
  std::vector<std::pair<int, std::string>> lines;  // line number, its text
  std::vector<std::string> inverted;
};

const std::string k77(77, 'P');  // with "? " the cursor stands in column 80

const CursorCase kCases[] = {
    {"Ctrl+G inverts the cursor cell back: the cursor is hidden",
     1,
     "P",
     "A\x07",
     {{1, "P? A"}},
     {}},
    {"a Backspace after it leaves a stray inverted cell",
     1,
     "P",
     "A\x07\x08",
     {{1, "P?"}},
     {"1:4", "1:5"}},
    {"so does Enter", 1, "P", "A\x07\r", {{1, "P? A"}, {2, ""}}, {"1:5"}},
    {"Ctrl+] then Ctrl+\\: one cell, the A", 1, "P", "A\x1d\x1c", {{1, "P? A"}}, {"1:4"}},
    {"Ctrl+^ on line 1 does not move: hidden", 1, "P", "\x1e", {{1, "P?"}}, {}},
    {"Ctrl+_ from line 1: both cells", 1, "P", "\x1f", {{1, "P?"}}, {"1:4", "2:4"}},
    {"Ctrl+\\ from column 80 goes to the next line",
     1,
     k77,
     "\x1c",
     {{1, k77 + "?"}},
     {"1:80", "2:1"}},
    {"Ctrl+\\ at column 80 of line 24 does not move", 24, k77, "\x1c", {{24, k77 + "?"}}, {}},
    {"Ctrl+_ on line 24 does not move", 24, "P", "\x1f", {{24, "P?"}}, {}},
    {"Ctrl+J then Ctrl+]: from column 1 to column 80 above",
     1,
     "P",
     "\x0a\x1d",
     {{1, "P?"}},
     {"1:4", "2:1", "1:80"}},
    {"Ctrl+L then Ctrl+] at line 1, column 1: hidden", 5, "P", "\x0c\x1d", {{5, ""}}, {}},
};

TEST(InputCursor, CodesThatMoveOrNotAsWholeScreens) {
  for (const CursorCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenRig rig;
    rig.screen.clearScreen();
    for (int i = 1; i < c.promptLine; ++i) rig.screen.endLine();
    ScriptedKeyboard keyboard;
    keyboard.type(c.keys);
    LineInput input(rig.screen, keyboard);
    try {
      input.readInputLine(c.prompt);
    } catch (const KeysExhausted&) {
    }
    rig.screen.updateDisplay();
    std::string want;
    for (int line = 1; line <= kScreenLines; ++line) {
      if (line > 1) want += '\n';
      for (const auto& [number, text] : c.lines)
        if (number == line) want += text;
    }
    EXPECT_EQ(screenText(rig.display.grid), want);
    EXPECT_THAT(invertedCells(rig.display.grid), ::testing::UnorderedElementsAreArray(c.inverted));
  }
}

}  // namespace
}  // namespace dualreflex::testing
