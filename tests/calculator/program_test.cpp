/*
 * Runs the whole program on scripted keys and then looks at the screen, the speaker, the printer
 * and the outcome. An empty result from Harness::run means that the keys ran out while the program
 * was waiting for more; a value means that it ended, with exit status, error line and reason. Keys
 * must therefore be typed before run is called, and where they stop decides which screen is left
 * to check. One test wires the parts by hand, because it needs a keyboard that makes an allocation
 * fail.
 */
#include "calculator/program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "fakes.h"

namespace dualreflex::testing {
namespace {

using ::testing::ElementsAre;

// The text has 25 lines with 24 line breaks between them. Three come before the prompt's line, so
// 21 follow it.
const std::string kMenu =
    "                        DON'T FORGET TO USE CAPS LOCK\n"
    "1. DOUBLE-CHAMBER REFLEX DESIGN\n"
    "2. END\n"
    "SELECTION (1 - 2) >?" +
    std::string(21, '\n');

std::string dialogueScreen(const std::string& unitsLine) {
  return "                     DOUBLE-CHAMBER REFLEX\n"
         "\n"
         "\n" +
         unitsLine +
         "\n"
         "\n"
         "VB = TOTAL VOLUME, V1 = LARGE CHAMBER, V2 = SMALL CHAMBER.\n"
         "\n"
         "ENTER SYSTEM NAME? TEST\n"
         "\n"
         "ENTER TOTAL VOLUME, VB? 60\n"
         "\n"
         "                  BOX TUNING FREQUENCIES\n"
         "\n"
         "               F1 = LOWER F, F2 = UPPER F\n"
         "\n"
         "ENTER F1 IN HZ? 40\n"
         "ENTER PORT DIAMETER, D? 5" +
         std::string(8, '\n');
}

TEST(Program, MenuScreenWaitsAtTheSelectionPrompt) {
  Harness h;
  EXPECT_FALSE(h.run());
  EXPECT_EQ(screenText(h.display.grid), kMenu);
  // The prompt fills columns 1 to 20 and a blank follows, so the one inverted cell, at column 22,
  // is where typing starts.
  EXPECT_THAT(invertedCells(h.display.grid), ElementsAre("4:22"));
}

TEST(Program, TheDisplayIsUpdatedOnceBeforeEachKeyIsRead) {
  Harness h;
  h.keyboard.type("AB");
  EXPECT_FALSE(h.run());
  // The whole menu with its prompt, then the echo of each key.
  EXPECT_EQ(h.display.shows, 3);
  EXPECT_EQ(lineText(h.display.grid, 4), "SELECTION (1 - 2) >? AB");
}

TEST(Program, WrongSelectionsBeepAndShowTheMenuAgain) {
  // A fraction such as 1.5 must not be rounded or cut to a valid choice, and an empty or
  // unreadable answer counts as wrong too.
  for (const char* answer : {"3", "0", "1.5", "-1", "", "A"}) {
    SCOPED_TRACE(answer);
    Harness h;
    h.keyboard.type(std::string(answer) + "\r");
    EXPECT_FALSE(h.run());
    // Tones are queued, so the count is reliable only after the queue has played out.
    h.screen.waitForTones();
    ASSERT_EQ(h.speaker.count(), 1u);
    EXPECT_EQ(h.speaker.sounded[0].tone.divisor, kBeepTone.divisor);
    EXPECT_EQ(screenText(h.display.grid), kMenu);
  }
}

TEST(Program, ChoosingTwoEndsInOrderWithStatusZero) {
  // The answer is compared as a number, so "2.0" chooses the same entry as "2".
  for (const char* answer : {"2", "2.0"}) {
    Harness h;
    h.keyboard.type(std::string(answer) + "\r");
    const auto outcome = h.run();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->exitStatus, 0);
    EXPECT_EQ(outcome->errorLine, "");
    EXPECT_TRUE(h.display.restored);
    EXPECT_EQ(h.speaker.count(), 0u);
  }
}

TEST(Program, DialogueScreenInBothUnitSystems) {
  // Leading blanks are dropped but trailing ones are kept, so "  Y" is a yes and "Y " is not.
  // Whatever is not exactly Y then selects cubic feet and inches.
  struct Case {
    const char* unitAnswer;
    const char* unitsLine;
  } cases[] = {{"Y", "VOLUMES IN LITERS; PORT DIA., CM"},
               {"  Y", "VOLUMES IN LITERS; PORT DIA., CM"},
               {"y", "VOLUMES IN CU FT; PORT DIA, INCHES"},
               {"Y ", "VOLUMES IN CU FT; PORT DIA, INCHES"},
               {"", "VOLUMES IN CU FT; PORT DIA, INCHES"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unitAnswer);
    Harness h;
    // No Enter follows the 5, so the program is still reading the diameter and the result screen
    // has not replaced this one.
    h.keyboard.type(std::string("1\r") + c.unitAnswer + "\rTEST\r60\r40\r5");
    EXPECT_FALSE(h.run());
    EXPECT_EQ(screenText(h.display.grid), dialogueScreen(c.unitsLine));
  }
}

TEST(Program, FirstDialogueScreenAsksForTheUnits) {
  // The last text is stored as a single. Singles just above 1 are about 1.2e-7 apart, so
  // 1.00000001 becomes exactly 1.
  for (const char* selection : {"1", "1.0", "01", "1E0", "1.00000001"}) {
    SCOPED_TRACE(selection);
    Harness h;
    h.keyboard.type(std::string(selection) + "\r");
    EXPECT_FALSE(h.run());
    EXPECT_EQ(screenText(h.display.grid),
              "               DOUBLE-CHAMBER REFLEX DESIGN\n\n\nMETRIC SYSTEM (Y)?" +
                  std::string(21, '\n'));
  }
}

TEST(Program, AnotherDesignStartsOverAndAnythingElseReturnsToTheMenu) {
  Harness h;
  h.keyboard.type("1\rY\rFIRST\r60\r40\r5\rN\rY\r");
  EXPECT_FALSE(h.run());
  EXPECT_EQ(lineText(h.display.grid, 4), "METRIC SYSTEM (Y)?");

  Harness again;
  // The second design answers the print question with a bare Enter and the last question with a
  // small y. Neither is a yes, so the menu returns and the paper stays empty.
  again.keyboard.type("1\rY\rFIRST\r60\r40\r5\rN\rY\rN\rSECOND\r2\r30\r3\r\ry\r");
  EXPECT_FALSE(again.run());
  EXPECT_EQ(screenText(again.display.grid), kMenu);
  EXPECT_EQ(again.port.paper, "");
}

TEST(Program, RunTimeErrorsStopRightAfterTheFailingStep) {
  // Each error shows up at the step that computes the value. A zero volume does harm only in the
  // vent length's division, after the diameter is known. F2 is 1.93 times F1, so 1.764E38 gives
  // about 3.405e38, just over the single range, before the diameter is asked for.
  struct Case {
    const char* name;
    const char* keys;
    const char* errorLine;
    std::vector<std::pair<int, std::string>> lines;  // line number, its text
  } cases[] = {
      {"zero volume: error 11 only after the diameter",
       "1\rY\rTEST\r0\r40\r5\r",
       "Error 11  at pgm-ctr: 15 ",
       {{17, "ENTER PORT DIAMETER, D? 5"}, {18, ""}, {19, "Error 11  at pgm-ctr: 15"}}},
      {"huge lower frequency: before the diameter is asked",
       "1\rY\rTEST\r60\r1.764E38\r",
       "Error 6  at pgm-ctr: 12 ",
       {{16, "ENTER F1 IN HZ? 1.764E38"}, {17, ""}, {18, "Error 6  at pgm-ctr: 12"}}},
      {"typed number beyond the single range: at once",
       "1E39\r",
       "Error 6  at pgm-ctr: 2 ",
       {{4, "SELECTION (1 - 2) >? 1E39"}, {5, ""}, {6, "Error 6  at pgm-ctr: 2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.keyboard.type(c.keys);
    const auto outcome = h.run();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->exitStatus, 1);
    // The outcome's line ends in a blank, which the text read back from the screen does not show.
    EXPECT_EQ(outcome->errorLine, c.errorLine);
    EXPECT_FALSE(outcome->reason.empty());
    for (const auto& [line, text] : c.lines)
      EXPECT_EQ(lineText(h.display.grid, line), text) << line;
    EXPECT_TRUE(h.display.restored);
  }
}

// Hands out its keys, and makes the allocation right after the Enter of
// answer number `failingAnswer` fail: keeping that answer runs out of room.
class RunningOutKeyboard : public ScriptedKeyboard {
 public:
  // Answers are counted from 1.
  explicit RunningOutKeyboard(int failingAnswer) : left_(failingAnswer) {}
  std::optional<KeyPress> nextKey() override {
    auto key = ScriptedKeyboard::nextKey();
    // Only Enter keys count down, and the test for exactly zero arms the failure once. It is armed
    // before the key is returned, so it hits the next allocation the program makes.
    if (key && key->code == code::kCarriageReturn && --left_ == 0) failNextAllocation();
    return key;
  }

 private:
  int left_;
};

TEST(Program, RunningOutOfRoomForATypedTextIsError14AtItsPlace) {
  struct Case {
    const char* name;
    int failingAnswer;
    int errorLine;  // the line's end comes first once Enter was pressed
  } cases[] = {{"no room for the line to be typed", 2, 9}, {"no room to keep the text", 3, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRig rig;
    RunningOutKeyboard keyboard(c.failingAnswer);  // 1 menu, 2 units, 3 system name
    // The name has 33 characters, too many for the space a std::string keeps inside itself in the
    // common libraries, so keeping it needs an allocation.
    keyboard.type("1\rY\rA NAME LONGER THAN A SHORT STRING\r");
    LineInput input{rig.screen, keyboard};
    FakePrinterPort port;
    PrinterOutput paper{port};
    Program program{rig.screen, input, paper};
    const Outcome outcome = program.run();
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.errorLine, "Error 14  at pgm-ctr: 4 ");
    EXPECT_EQ(lineText(rig.display.grid, c.errorLine), "Error 14  at pgm-ctr: 4");
  }
}

TEST(Program, EndOfInputEndsInOrderWithStatusOne) {
  Harness h;
  h.keyboard.type("1\rY\rTE");
  // Marks the end of the keys as the end of the terminal's input, so the program ends with an
  // outcome and does not stay waiting for a key.
  h.keyboard.inputEnds = true;
  const auto outcome = h.run();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->exitStatus, 1);
  EXPECT_EQ(outcome->errorLine, "");
  EXPECT_EQ(outcome->reason, "the terminal's input ended");
  EXPECT_TRUE(h.display.restored);
}

TEST(Program, NoSuitableScreenIsError5WithNothingDrawn) {
  Harness h;
  h.display.available = false;
  const auto outcome = h.run();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->exitStatus, 1);
  EXPECT_EQ(outcome->errorLine, "Error 5  at pgm-ctr: 1 ");
  // The display was never taken over, so there is nothing to restore, and the grid must still be
  // blank.
  EXPECT_FALSE(h.display.restored);
  EXPECT_EQ(h.display.grid, CellGrid{});
}

TEST(Program, Error5SaysWhyWhereTheDisplayKnows) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "no suitable screen: standard input and output must be a terminal of at least 80 x 25"},
      {"no suitable screen: the window is 60 x 20, smaller than 80 x 25",
       "no suitable screen: the window is 60 x 20, smaller than 80 x 25"},
  };
  for (const auto& [why, reason] : cases) {
    // An empty explanation from the display brings the general text; any other is passed on
    // unchanged.
    Harness h;
    h.display.available = false;
    h.display.why = why;
    const auto outcome = h.run();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->errorLine, "Error 5  at pgm-ctr: 1 ");
    EXPECT_EQ(outcome->reason, reason);
  }
}

TEST(Program, ErrorLineWaitsForQueuedTones) {
  Harness h;
  h.keyboard.type("1\rY\rBELL\x07\r0\r40\r5\r");
  // The bell in the name queues a tone and the zero volume then ends the run. The test does not
  // wait for tones itself, so the count shows that the program did.
  ASSERT_TRUE(h.run());
  EXPECT_EQ(h.speaker.count(), 1u);
}

TEST(IsYes, OnlyTheOneCharacterTextY) {
  EXPECT_TRUE(isYes("Y"));
  for (const char* no : {"y", "YES", "Y ", "", "N", " Y"}) EXPECT_FALSE(isYes(no)) << no;
  // A comparison that stops at the first null character would take this two-character text for
  // "Y".
  EXPECT_FALSE(isYes(std::string("Y\0", 2)));
}

}  // namespace
}  // namespace dualreflex::testing
