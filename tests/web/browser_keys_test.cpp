/*
 * Checks how browser input becomes the key presses the program reads, and how a screen line
 * becomes runs of text for display. A single key event goes through keyOfBrowserKey(), whose
 * answer has two parts: whether the key is taken from the browser, and which press, if any, it
 * gives. Pasted text goes through keysOfText(), which gives a whole list of presses. The cases are
 * tables or literal strings, so a new rule is usually a new row.
 */
#include "web/browser_keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/codes.h"
#include "fakes.h"
#include "web/screen_lines.h"

namespace dualreflex::testing {
namespace {

using ::testing::ElementsAre;

constexpr unsigned kCtrl = modifier::kCtrl;
constexpr unsigned kAlt = modifier::kAlt;
constexpr unsigned kShift = modifier::kShift;
constexpr unsigned kMeta = modifier::kMeta;
// A press that carries no character, which is not the same as no press: keys expecting this still
// give a key.
constexpr KeyPress kNoCharacter{code::kNone, scan::kNone};

// Ctrl with a letter or sign gives the low five bits of its code: G is 0x47, so 7, and the
// backslash is 0x5c, so 28. Ctrl with H, M and [ gives 8, 13 and 27, hence the editing keys
// expected there. Ctrl and Alt together type the character itself.
TEST(BrowserKeys, KeysTheProgramTakesGiveTheTerminalsCodes) {
  struct Case {
    const char* key;
    unsigned modifiers;
    KeyPress expected;
  } cases[] = {
      {"A", kShift, {'A', 0}},
      {"a", 0, {'a', 0}},
      {" ", 0, {' ', 0}},
      {"é", 0, {130, 0}},
      {"☺", 0, {1, 0}},
      {"@", kCtrl | kAlt, {'@', 0}},  // AltGr
      {"Enter", 0, kEnterKey},
      {"Enter", kCtrl, kEnterKey},
      {"Backspace", 0, kBackspaceKey},
      {"Escape", 0, kEscapeKey},
      {"Tab", 0, {code::kTab, scan::kTab}},
      {"ArrowLeft", 0, kLeftArrow},
      {"ArrowUp", 0, kUpArrow},
      {"Delete", 0, {0, scan::kDelete}},
      {"ArrowLeft", kShift, kNoCharacter},
      {"g", kCtrl, {code::kBell, 0}},
      {"G", kCtrl, {code::kBell, 0}},  // Caps Lock on
      {"a", kCtrl, {1, 0}},
      {"h", kCtrl, kBackspaceKey},
      {"m", kCtrl, kEnterKey},
      {"[", kCtrl, kEscapeKey},
      {"\\", kCtrl, {28, 0}},
      {"_", kCtrl | kShift, {31, 0}},
      {"@", kCtrl | kShift, kNoCharacter},
      {"x", kAlt, kNoCharacter},
      {"Enter", kAlt, kNoCharacter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " with " + std::to_string(c.modifiers));
    const BrowserKey k = keyOfBrowserKey(c.key, c.modifiers);
    EXPECT_TRUE(k.taken);
    EXPECT_EQ(k.key, c.expected);
  }
}

// The modifiers decide as much as the key: Tab alone is taken above but not with Shift or Ctrl,
// and ArrowLeft with Shift is taken but not with Alt.
TEST(BrowserKeys, TheBrowserKeepsItsShortcutsAndKeysWithoutUse) {
  struct Case {
    const char* key;
    unsigned modifiers;
  } cases[] = {
      {"r", kCtrl},       {"t", kCtrl},          {"c", kCtrl},        {"v", kCtrl},
      {"f", kCtrl},       {"i", kCtrl | kShift}, {"F5", 0},           {"F1", 0},
      {"F12", 0},         {"+", kCtrl},          {"1", kCtrl},        {"ArrowLeft", kAlt},
      {"Tab", kShift},    {"Tab", kCtrl},        {"a", kMeta},        {"Shift", kShift},
      {"Control", kCtrl}, {"Dead", 0},           {"Unidentified", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " with " + std::to_string(c.modifiers));
    const BrowserKey k = keyOfBrowserKey(c.key, c.modifiers);
    EXPECT_FALSE(k.taken);
    EXPECT_FALSE(k.key);
  }
}

// In code page 437 the note is 13, the arrow 27 and the last sign 8, so typing them would act as
// Enter, Escape or Backspace. The euro sign has no code there.
TEST(BrowserKeys, ACharacterWithoutACodeIsTakenAndIgnored) {
  for (const char* key : {"€", "♪", "←", "◘"}) {  // no code, or an editing key's code
    SCOPED_TRACE(key);
    const BrowserKey k = keyOfBrowserKey(key, 0);
    EXPECT_TRUE(k.taken);
    EXPECT_FALSE(k.key);
  }
}

TEST(BrowserKeys, APasteIsTypedCharacters) {
  EXPECT_THAT(keysOfText("A☺\a♪←◘B\tC"),
              ElementsAre(KeyPress{'A', 0}, KeyPress{1, 0}, KeyPress{code::kBell, 0},
                          KeyPress{'B', 0}, KeyPress{code::kTab, scan::kTab}, KeyPress{'C', 0}));
  // Every kind of line end is one Enter; an escape or backspace code is its key.
  EXPECT_THAT(keysOfText("1\r\n2\n3\r\x1b\b"),
              ElementsAre(KeyPress{'1', 0}, kEnterKey, KeyPress{'2', 0}, kEnterKey,
                          KeyPress{'3', 0}, kEnterKey, KeyPress{code::kEscape, 0}, kBackspaceKey));
  // A broken byte is skipped, the rest still comes.
  EXPECT_THAT(keysOfText("\xff"
                         "A\xc3"),
              ElementsAre(KeyPress{'A', 0}));
}

// Code 0 shows as a space, so untouched cells still fill their columns: 2 + 2 + 75 + 1 = 80.
TEST(ScreenLines, RunsSplitAtTheInvertedCellsAndKeepAllColumns) {
  std::array<Cell, kScreenColumns> line{};
  line[0] = {'>', false};
  line[1] = {1, false};
  line[2] = {0, true};
  line[3] = {219, true};
  line[79] = {'Z', true};
  const std::vector<TextRun> runs = runsOfLine(line);
  // Stops the test on a wrong count, as the lines below index all four runs.
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0], (TextRun{">☺", false}));
  EXPECT_EQ(runs[1], (TextRun{" █", true}));
  EXPECT_EQ(runs[2], (TextRun{std::string(75, ' '), false}));
  EXPECT_EQ(runs[3], (TextRun{"Z", true}));
}

}  // namespace
}  // namespace dualreflex::testing
