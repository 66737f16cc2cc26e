// Long random key streams through the whole dialogue: whatever is typed, a
// line never holds more than 255 characters, the cursor stays on lines 1 to
// 24, line 25 stays blank and nothing crashes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "base/run_error.h"
#include "fakes.h"

namespace dualreflex::testing {
namespace {

// Checks the invariants before handing out each key.
class CheckingKeyboard : public ScriptedKeyboard {
 public:
  explicit CheckingKeyboard(const Screen& screen) : screen_(screen) {}
  std::optional<KeyPress> nextKey() override {
    const ScreenCursor& c = screen_.cursor();
    EXPECT_GE(c.line, 1);
    EXPECT_LE(c.line, 24);
    EXPECT_GE(c.column, 1);
    EXPECT_LE(c.column, 80);
    for (const Cell& cell : screen_.grid()[24]) EXPECT_EQ(cell, Cell{});
    return ScriptedKeyboard::nextKey();
  }

 private:
  const Screen& screen_;
};

TEST(RandomKeys, InvariantsHoldForAnyKeyStream) {
  // DUALREFLEX_SEED replays another stream.
  const char* seedSetting = std::getenv("DUALREFLEX_SEED");
  const std::uint32_t seed = seedSetting ? std::stoul(seedSetting) : 20261222u;
  SCOPED_TRACE("DUALREFLEX_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);

  ScreenRig rig;
  Screen& screen = rig.screen;
  CheckingKeyboard keyboard{screen};
  LineInput input{screen, keyboard};
  FakePrinterPort port;
  PrinterOutput paper{port};
  Program program{screen, input, paper};

  // Mostly characters, with editing keys, Enter and the menu's "1" often
  // enough to walk through whole designs.
  std::uniform_int_distribution<int> kind(0, 99);
  std::uniform_int_distribution<int> code(0, 255);
  std::uniform_int_distribution<int> scan(0, 134);
  for (int i = 0; i < 200000; ++i) {
    const int k = kind(random);
    if (k < 60)
      keyboard.press({static_cast<std::uint8_t>(code(random)), 0});
    else if (k < 65)
      keyboard.press(kLeftArrow);
    else if (k < 70)
      keyboard.press({0, static_cast<std::uint8_t>(scan(random))});
    else if (k < 80)
      keyboard.press(kEnterKey);
    else if (k < 83)
      keyboard.press(kEscapeKey);
    else if (k < 88)
      keyboard.press(kBackspaceKey);
    else
      keyboard.press({'1', 0});
  }
  int runs = 0;
  while (!keyboard.keys.empty() && runs < 10000) {
    ++runs;
    try {
      const Outcome outcome = program.run();
      EXPECT_TRUE(outcome.exitStatus == 0 || !outcome.errorLine.empty());
    } catch (const KeysExhausted&) {
      break;
    }
  }
  for (const Cell& cell : rig.display.grid[24]) EXPECT_EQ(cell, Cell{});
}

TEST(RandomKeys, ALineNeverHoldsMoreThan255Characters) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> code(0, 255);
  ScreenRig rig;
  ScriptedKeyboard keyboard;
  LineInput input{rig.screen, keyboard};
  for (int round = 0; round < 200; ++round) {
    for (int i = 0; i < 400; ++i) {
      const auto c = static_cast<std::uint8_t>(code(random));
      if (c != code::kCarriageReturn) keyboard.press({c, 0});
    }
    keyboard.press(kEnterKey);
    EXPECT_LE(input.readInputLine("P").size(), 255u);
  }
}

}  // namespace
}  // namespace dualreflex::testing
