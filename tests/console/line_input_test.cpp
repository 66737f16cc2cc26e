/*
 * Types scripted keys into a LineInput and compares the line it returns with what the fake display
 * shows, inverted cells included. Keys that end in a carriage return complete the read; a script
 * without one makes the keyboard throw KeysExhausted, which stops the read midway so that the
 * cursor can be examined while it is still on the screen. Each test starts on a cleared screen,
 * and its expected columns count the prompt followed by a question mark and a blank.
 */
#include "console/line_input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/run_error.h"
#include "fakes.h"

namespace dualreflex::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The ScreenRig base is constructed before the members, so screen exists when input is bound to
// it.
struct LineInputFixture : ::testing::Test, ScreenRig {
  ScriptedKeyboard keyboard;
  // Must stay declared after keyboard, which its initialiser uses.
  LineInput input{screen, keyboard};

  void SetUp() override { screen.clearScreen(); }
};

// The prompt has 19 characters, the question mark and blank bring it to 21 and the typed 1 to 22,
// so the cursor stands in column 23.
TEST_F(LineInputFixture, PromptIsFollowedByQuestionMarkAndTheInvertedCursorCell) {
  keyboard.type("1");
  EXPECT_THROW(input.readInputLine("SELECTION (1 - 2) >"), KeysExhausted);
  EXPECT_EQ(lineText(display.grid, 1), "SELECTION (1 - 2) >? 1");
  EXPECT_THAT(invertedCells(display.grid), ElementsAre("1:23"));
}

struct Session {
  const char* name;
  std::vector<KeyPress> keys;  // without the closing Enter
  InputLine wantLine;
  std::string wantScreenLine1;
};

// A character key has its code first and 0 second.
KeyPress k(char c) { return {static_cast<std::uint8_t>(c), 0}; }
std::vector<KeyPress> text(const std::string& s) {
  std::vector<KeyPress> keys;
  for (const char c : s) keys.push_back(k(c));
  return keys;
}
// Lets a session mix typed text with arrow keys, which are KeyPress values and not characters.
std::vector<KeyPress> operator+(std::vector<KeyPress> a, const std::vector<KeyPress>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// clang-format off
const Session kSessions[] = {
    {"typed characters", text("AbC"), "AbC", "P? AbC"},
    {"backspace erases the last character", text("AB\x08" "C"), "AC", "P? AC"},
    {"left arrow acts like backspace", text("AB") + std::vector{kLeftArrow} + text("C"), "AC", "P? AC"},
    {"erase keys on an empty line do nothing", text("\x08\x1b") + std::vector{kLeftArrow}, "", "P?"},
    {"escape empties the line", text("HELLO\x1b" "Y"), "Y", "P? Y"},
    {"up arrow enters code 0", text("Y") + std::vector{kUpArrow}, std::string("Y\0", 2),
     std::string("P? Y\0", 5)},
    {"ctrl+c is an ordinary character", text("\x03"), "\x03", "P? \x03"},
    {"erase after a tab steps back one cell only", text("A\t\x08"), "A", "P? A"},
};
// clang-format on

TEST_F(LineInputFixture, EditingKeysShapeTheLineAndItsEcho) {
  for (const Session& s : kSessions) {
    SCOPED_TRACE(s.name);
    screen.clearScreen();
    keyboard.keys.assign(s.keys.begin(), s.keys.end());
    keyboard.press(k('\r'));
    EXPECT_EQ(input.readInputLine("P"), s.wantLine);
    screen.updateDisplay();
    EXPECT_EQ(lineText(display.grid, 1), s.wantScreenLine1);
    EXPECT_EQ(screen.cursor().line, 2);
    EXPECT_EQ(screen.cursor().column, 1);
    EXPECT_THAT(invertedCells(display.grid), IsEmpty());
  }
}

TEST_F(LineInputFixture, EscapeBlanksAWrappedLineBackToThePrompt) {
  keyboard.type(std::string(100, 'W') + "\x1b");
  EXPECT_THROW(input.readInputLine("PROMPT"), KeysExhausted);
  EXPECT_EQ(lineText(display.grid, 1), "PROMPT?");
  EXPECT_EQ(lineText(display.grid, 2), "");
  EXPECT_EQ(screen.cursor().line, 1);
  EXPECT_EQ(screen.cursor().column, 9);
  EXPECT_THAT(invertedCells(display.grid), ElementsAre("1:9"));
}

// With 255 characters in the line, b and c are dropped without a beep. Backspace then removes the
// last a, and d takes its place.
TEST_F(LineInputFixture, TheLineHoldsAt255CharactersAndBackspaceMakesRoom) {
  keyboard.type(std::string(255, 'a') +
                "bc\x08"
                "d\r");
  const InputLine line = input.readInputLine("P");
  EXPECT_EQ(line, std::string(254, 'a') + "d");
  EXPECT_EQ(speaker.count(), 0u);
  // "P? " and 255 characters take 258 cells: three full lines and 18 more.
  EXPECT_EQ(lineText(display.grid, 4), std::string(17, 'a') + "d");
}

// Code 7 becomes part of the line but takes no cell, so A and B stand side by side.
TEST_F(LineInputFixture, CtrlGBeepsAndEntersCode7) {
  keyboard.type(
      "A\x07"
      "B\r");
  EXPECT_EQ(input.readInputLine("P"),
            "A\x07"
            "B");
  // Must come before the count, which could otherwise miss a tone still to be played.
  screen.waitForTones();
  EXPECT_EQ(speaker.count(), 1u);
  EXPECT_EQ(lineText(display.grid, 1), "P? AB");
}

// The cursor is drawn in column 4 and the code moves it right without undoing that, so the old
// cell stays inverted beside the new one.
TEST_F(LineInputFixture, CursorMovingCodeLeavesTheOldCellInverted) {
  keyboard.type("\x1c");
  EXPECT_THROW(input.readInputLine("P"), KeysExhausted);
  EXPECT_THAT(invertedCells(display.grid), ElementsAre("1:4", "1:5"));
}

TEST_F(LineInputFixture, EraseAtAPendingScrollReachesColumn80OfLine23) {
  for (int i = 1; i < 24; ++i) screen.endLine();
  keyboard.type(std::string(77, 'Z') +
                "\x08"
                "\r");  // "P? " + 77 fills line 24
  const InputLine line = input.readInputLine("P");
  EXPECT_EQ(line, std::string(76, 'Z'));
  EXPECT_EQ(lineText(display.grid, 23), "P? " + std::string(76, 'Z'));
  EXPECT_EQ(lineText(display.grid, 25), "");
}

// Leading blanks are skipped and the number ends at the first letter. Quotes keep the comma inside
// the text, and what follows the closing quote is dropped. Enter alone gives an empty text.
TEST_F(LineInputFixture, NumbersAndTextsComeFromTheFirstField) {
  keyboard.type("  12abc\r\"A,B\"C\r\r");
  EXPECT_EQ(input.inputNumber("N", 0), 12.0f);
  EXPECT_EQ(input.inputText("T", 0), "A,B");
  EXPECT_EQ(input.inputText("E", 0), "");
  EXPECT_EQ(lineText(display.grid, 3), "E?");
  EXPECT_EQ(screen.cursor().line, 4);
}

// 3.4028235E38 is the largest single-precision number, so the next digit up fails. 1E307 passes
// although 1E306 fails, because it is beyond the number reader's own limit and is read as 0.
TEST_F(LineInputFixture, NumberBeyondSingleRangeIsError6AfterTheLineEnd) {
  struct Case {
    const char* typed;
    bool fails;
  } cases[] = {{"1E306", true},         {"3.4028236E38", true}, {"-3.5E38", true}, {"1E39", true},
               {"3.4028235E38", false}, {"1E307", false},       {"1E-306", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    screen.clearScreen();
    keyboard.type(std::string(c.typed) + "\r");
    if (c.fails) {
      try {
        input.inputNumber("N", 42);
        ADD_FAILURE() << "no error";
      } catch (const RunError& e) {
        EXPECT_EQ(e.number, 6);
        EXPECT_EQ(e.position, 42);
        EXPECT_EQ(screen.cursor().line, 2);
      }
    } else {
      EXPECT_NO_THROW(input.inputNumber("N", 42));
    }
  }
}

}  // namespace
}  // namespace dualreflex::testing
