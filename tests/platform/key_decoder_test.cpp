#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "console/line_input.h"
#include "fakes.h"
#include "platform/tty_terminal.h"

namespace dualreflex {
namespace {

// Feeds `bytes`, then lets the escape delay pass when `pause` is set.
std::vector<KeyPress> decode(KeyDecoder& decoder, const std::string& bytes, bool pause = true) {
  for (const char c : bytes) decoder.feed(static_cast<std::uint8_t>(c));
  if (pause) decoder.expire();
  std::vector<KeyPress> keys;
  while (const auto key = decoder.take()) keys.push_back(*key);
  return keys;
}

std::vector<KeyPress> decode(const std::string& bytes, bool utf8 = true) {
  KeyDecoder decoder(utf8);
  return decode(decoder, bytes);
}

using Keys = std::vector<KeyPress>;
constexpr KeyPress kNone{0, 0};

TEST(KeyDecoder, BytesBecomePcKeyPresses) {
  struct Case {
    const char* name;
    std::string bytes;
    Keys want;
  } cases[] = {
      {"letters", "aZ", {{'a', 0}, {'Z', 0}}},
      {"Enter", "\r", {{13, 28}}},
      {"Backspace as DEL and as Ctrl+H", "\x7f\x08", {{8, 14}, {8, 14}}},
      {"Tab", "\t", {{9, 15}}},
      {"control codes", "\x03\x07\x0a\x1c", {{3, 0}, {7, 0}, {10, 0}, {28, 0}}},
      {"Escape alone", "\x1b", {{27, 1}}},
      {"arrows, normal mode", "\x1b[D\x1b[A\x1b[C\x1b[B", {{0, 75}, {0, 72}, {0, 77}, {0, 80}}},
      {"arrows, keypad mode", "\x1bOD\x1bOA", {{0, 75}, {0, 72}}},
      {"editing keys",
       "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[H\x1b[4~",
       {{0, 82}, {0, 83}, {0, 73}, {0, 81}, {0, 71}, {0, 79}}},
      {"function keys", "\x1bOP\x1b[15~\x1b[21~\x1b[24~", {{0, 59}, {0, 63}, {0, 68}, {0, 134}}},
      {"Shift+Tab", "\x1b[Z", {{0, 15}}},
      {"keypad Enter and digits in application mode",
       "\x1bOM\x1bOq\x1bOn",
       {{13, 28}, {'1', 0}, {'.', 0}}},
      {"a modified arrow is no Left arrow", "\x1b[1;5D", {kNone}},
      {"an unknown sequence is one key", "\x1b[2J", {kNone}},
      {"Alt with a letter",
       "AB\x1b"
       "aC",
       {{'A', 0}, {'B', 0}, kNone, {'C', 0}}},
      {"Alt with an arrow", "\x1b\x1b[A", {kNone}},
      {"Alt+Escape", "\x1b\x1b", {kNone}},
      {"Alt+[ and Alt+O alone", "\x1b[", {kNone}},
      {"UTF-8 characters", "\xc3\xa9\xe2\x96\x91\xe2\x98\xba", {{0x82, 0}, {0xB0, 0}, {1, 0}}},
      {"a character without a code is ignored",
       "\xe2\x82\xac"
       "a",
       {{'a', 0}}},
      {"glyphs of editing codes are ignored",
       "A\xe2\x99\xaa\xe2\x97\x98\xe2\x86\x90"
       "B",
       {{'A', 0}, {'B', 0}}},
      {"invalid bytes are one key each",
       "\xff\x80"
       "a",
       {kNone, kNone, {'a', 0}}},
      {"an unfinished sequence is one key",
       "\xc3"
       "A\xe2\x94"
       "b",
       {kNone, {'A', 0}, kNone, {'b', 0}}},
      {"an overlong form is invalid", "\xc0\xaf\xe0\x80\xaf", {kNone, kNone, kNone, kNone, kNone}},
      {"a surrogate is invalid", "\xed\xa0\x80", {kNone, kNone, kNone}},
      {"a broken sequence gives back its last byte", "\x1b[1\x07", {kNone, {7, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.bytes), c.want);
  }
}

TEST(KeyDecoder, OutsideUtf8EveryHighByteIsAKeyWithoutACode) {
  EXPECT_EQ(decode("\xc3\xa9"
                   "a\xe9",
                   false),
            (Keys{kNone, kNone, {'a', 0}, kNone}));
}

TEST(KeyDecoder, OnlyEscapeWaitsForTheDelay) {
  KeyDecoder decoder(true);
  EXPECT_EQ(decode(decoder, "a\xff", false), (Keys{{'a', 0}, kNone}));
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(decode(decoder, "\x1b", false), Keys{});
  EXPECT_TRUE(decoder.pending());
  decoder.expire();
  EXPECT_EQ(decode(decoder, "", false), (Keys{{27, 1}}));
}

TEST(KeyDecoder, AnUnfinishedCharacterWaitsLongerThanTheEscapeDelay) {
  constexpr int kDelay = 25;
  struct Case {
    const char* held;
    int wait;
  };
  const Case cases[] = {
      {"", -1},
      {"a", -1},
      {"\x1b", kDelay},
      {"\x1b[", kDelay},
      {"\x1b[1;", kDelay},
      {"\x1bO", kDelay},
      {"\xc3", KeyDecoder::kCharacterWait},
      {"\xe2\x82", KeyDecoder::kCharacterWait},
      {"\xf0\x9f\x98", KeyDecoder::kCharacterWait},
      {"\x1b\xc3", KeyDecoder::kCharacterWait},  // Alt with a character on its way
      {"\xc3\xa9", -1},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder(true);
    decode(decoder, c.held, false);
    EXPECT_EQ(decoder.wait(kDelay), c.wait) << c.held;
  }
  // Outside a UTF-8 locale no byte waits for another, but Escape.
  KeyDecoder ascii(false);
  decode(ascii, "\xc3", false);
  EXPECT_EQ(ascii.wait(kDelay), -1);
  // "é" in two reads is one character; after the bound, the lone byte is code 0.
  KeyDecoder decoder(true);
  EXPECT_EQ(decode(decoder, "X\xc3", false), (Keys{{'X', 0}}));
  EXPECT_EQ(decode(decoder, "\xa9Y", false), (Keys{{*codeOf(U'\u00e9'), 0}, {'Y', 0}}));
  EXPECT_EQ(decode(decoder, "\xc3"), (Keys{kNone}));
}

// Whatever byte comes first, a letter that follows it is delivered at once,
// without waiting for the escape delay; only Escape takes it as Alt.
TEST(KeyDecoder, NoLetterIsLostOrDelayedBehindAnyByte) {
  for (const bool utf8 : {true, false}) {
    for (int b = 0; b < 256; ++b) {
      if (b == 0x1b) continue;
      SCOPED_TRACE(std::to_string(b) + (utf8 ? " UTF-8" : " ASCII"));
      KeyDecoder decoder(utf8);
      const Keys keys = decode(decoder, std::string{static_cast<char>(b), 'Z'}, false);
      ASSERT_FALSE(keys.empty());
      EXPECT_EQ(keys.back(), (KeyPress{'Z', 0}));
      EXPECT_FALSE(decoder.pending());
    }
  }
}

TEST(KeyDecoder, RandomBytesNeverSwallowTheLettersTypedAfterAPause) {
  const char* seedSetting = std::getenv("DUALREFLEX_SEED");
  const std::uint32_t seed = seedSetting ? std::stoul(seedSetting) : 20261222u;
  SCOPED_TRACE("DUALREFLEX_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(1, 5000);
  std::uniform_int_distribution<int> kind(0, 9);
  const std::string pieces[] = {"\x1b[", "\x1bO",        "\x1b",   "\xe2\x94",
                                "\xc3",  "\xf0\x9f\x98", "\x1b[1;"};
  for (const bool utf8 : {true, false}) {
    KeyDecoder decoder(utf8);
    for (int round = 0; round < 300; ++round) {
      std::string garbage;
      const int n = length(random);
      for (int i = 0; i < n; ++i) {
        if (kind(random) == 0) {
          garbage += pieces[byte(random) % std::size(pieces)];
        } else {
          garbage.push_back(static_cast<char>(byte(random)));
        }
      }
      decode(decoder, garbage);  // a paste of garbage, then the user pauses
      const std::string typed = "Hello" + std::to_string(round);
      for (const char c : typed) {
        EXPECT_EQ(decode(decoder, std::string(1, c), false),
                  (Keys{{static_cast<std::uint8_t>(c), 0}}))
            << "round " << round;
      }
    }
  }
}

// Bytes as a terminal sends them, decoded and typed into the line editor;
// each script ends with a pause after its last byte.
class TerminalKeyboard : public Keyboard {
 public:
  explicit TerminalKeyboard(std::string bytes) : bytes_(std::move(bytes)) {}
  std::optional<KeyPress> nextKey() override {
    for (;;) {
      if (auto key = decoder_.take()) return key;
      if (next_ < bytes_.size()) {
        decoder_.feed(static_cast<std::uint8_t>(bytes_[next_++]));
      } else if (decoder_.pending()) {
        decoder_.expire();
      } else {
        return std::nullopt;
      }
    }
  }

 private:
  std::string bytes_;
  std::size_t next_ = 0;
  KeyDecoder decoder_{true};
};

TEST(KeyDecoder, PastedGlyphsAndAltChordsNeverEditTheLine) {
  struct Case {
    const char* name;
    std::string bytes;
    InputLine want;
  } cases[] = {
      {"a pasted note is no Enter",
       "AB\xe2\x99\xaa"
       "C\r",
       "ABC"},
      {"a pasted inverse bullet is no Backspace",
       "AB\xe2\x97\x98"
       "C\r",
       "ABC"},
      {"a pasted left arrow glyph is no Escape",
       "AB\xe2\x86\x90"
       "C\r",
       "ABC"},
      {"Alt+a is code 0, the letter dropped",
       "AB\x1b"
       "aC\r",
       std::string("AB\0C", 4)},
      {"Escape alone still erases", "AB\x1b", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScreenRig rig;
    rig.screen.clearScreen();
    TerminalKeyboard keyboard(c.bytes);
    LineInput input(rig.screen, keyboard);
    try {
      EXPECT_EQ(input.readInputLine("P"), c.want);
    } catch (const InputEnded&) {
      // The script ended without Enter: the line is what the screen shows.
      EXPECT_EQ(testing::lineText(rig.display.grid, 1), c.want.empty() ? "P?" : "P? " + c.want);
    }
  }
}

TEST(KeyDecoder, AControlSequenceHoldsABoundedNumberOfBytes) {
  // Parameters and intermediates alike: a terminal (or a line noise) that
  // sends a sequence without end never makes the decoder hold more.
  for (const char filler : {' ', '/', '1', ';'}) {
    KeyDecoder decoder(true);
    decoder.feed(0x1b);
    decoder.feed('[');
    const std::size_t before = testing::bytesAllocated();
    for (int i = 0; i < 1000000; ++i) decoder.feed(static_cast<std::uint8_t>(filler));
    EXPECT_LT(testing::bytesAllocated() - before, 1024u) << "filler '" << filler << "'";
    EXPECT_EQ(decode(decoder, "~a"), (Keys{kNone, {'a', 0}})) << "filler '" << filler << "'";
  }
}

TEST(KeyDecoder, IntermediateBytesMakeAnyKeyUnknown) {
  const std::pair<std::string, Keys> cases[] = {
      {"\x1b[ A", {kNone}},
      {"\x1b[3 ~", {kNone}},
      {"\x1b[3~", {{0, 83}}},
      {"\x1b[!3~x", {kNone, {'x', 0}}},
  };
  for (const auto& [bytes, keys] : cases) EXPECT_EQ(decode(bytes), keys) << bytes;
}

TEST(EscapeDelay, TheSettingIsHonouredWhenItIsANumber) {
  EXPECT_EQ(escapeDelayFrom(nullptr, 25), 25);
  EXPECT_EQ(escapeDelayFrom("", 25), 25);
  EXPECT_EQ(escapeDelayFrom("100", 25), 100);
  EXPECT_EQ(escapeDelayFrom("0", 25), 0);
  for (const char* bad : {"-1", "abc", "10ms", "99999"})
    EXPECT_EQ(escapeDelayFrom(bad, 25), 25) << bad;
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
