#include "platform/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace dualreflex {
namespace {

TEST(DecodeKey, TerminalKeysBecomePcKeyPresses) {
  struct Case {
    TerminalKey in;
    KeyPress want;
  } cases[] = {
      {{false, 13}, {13, 28}},          {{true, KEY_ENTER}, {13, 28}},
      {{false, 127}, {8, 14}},          {{false, 8}, {8, 14}},
      {{true, KEY_BACKSPACE}, {8, 14}}, {{false, 27}, {27, 1}},
      {{true, KEY_LEFT}, {0, 75}},      {{true, KEY_UP}, {0, 72}},
      {{true, KEY_DC}, {0, 83}},        {{true, KEY_F(1)}, {0, 59}},
      {{true, KEY_F(10)}, {0, 68}},     {{true, KEY_F(12)}, {0, 134}},
      {{false, 'a'}, {'a', 0}},         {{false, 3}, {3, 0}},
      {{false, 10}, {10, 0}},           {{false, U'é'}, {0x82, 0}},
      {{false, U'░'}, {0xB0, 0}},       {{false, U'☺'}, {1, 0}},
      {{false, U'\u00A0'}, {255, 0}},   {{true, KEY_SHOME}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.value);
    const auto got = decodeKey(c.in);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, c.want);
  }
}

TEST(DecodeKey, CharactersWithoutACodeAndResizesAreIgnored) {
  EXPECT_FALSE(decodeKey({false, U'€'}));
  EXPECT_FALSE(decodeKey({false, U'日'}));
  EXPECT_FALSE(decodeKey({true, KEY_RESIZE}));
}

TEST(CodePage437, EveryCodeHasAGlyphAndTheTableRoundTrips) {
  EXPECT_EQ(glyphOf(0), U' ');
  EXPECT_EQ(glyphOf(32), U' ');
  EXPECT_EQ(glyphOf(0x1B), U'←');
  EXPECT_EQ(glyphOf(0x7F), U'⌂');
  EXPECT_EQ(glyphOf(0xDB), U'█');
  EXPECT_EQ(glyphOf(0xE1), U'ß');
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(codeOf(glyphOf(static_cast<std::uint8_t>(code))), code) << code;
    const char standIn = asciiStandIn(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(standIn >= 32 && standIn < 127) << code;
  }
}

}  // namespace
}  // namespace dualreflex
