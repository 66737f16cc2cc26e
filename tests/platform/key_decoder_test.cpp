#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "console/line_input.h"
#include "fakes.h"
#include "platform/terminal_description.h"
#include "platform/terminfo.h"
#include "platform/tty_terminal.h"

namespace dualreflex {
namespace {

// Feeds `bytes`, then lets the escape delay pass when `pause` is set.
std::vector<KeyPress> decode(KeyDecoder& decoder, const std::string& bytes, bool pause = true) {
  for (const char c : bytes) decoder.feed(static_cast<std::uint8_t>(c));
  // Stands for silence on the line: what is held is given out as it is, so a lone "\x1b" becomes
  // Escape.
  if (pause) decoder.expire();
  std::vector<KeyPress> keys;
  while (const auto key = decoder.take()) keys.push_back(*key);
  return keys;
}

// Builds a new decoder for each call, so nothing held passes from one case to the next, and always
// ends with the pause. To carry state over or leave the pause out, use the overload above.
std::vector<KeyPress> decode(const std::string& bytes, bool utf8 = true, KeyTable table = {}) {
  KeyDecoder decoder(utf8, std::move(table));
  return decode(decoder, bytes);
}

using Keys = std::vector<KeyPress>;
// A key press that has neither a character nor a PC key. Expecting it differs from expecting no
// key: an unknown sequence gives one kNone, while the euro sign gives nothing at all.
constexpr KeyPress kNone{0, 0};

// In `want` the first number of a key is its character code and the second its scan code, so Left
// is {0, 75} and a typed letter has scan code 0.
struct ByteCase {
  const char* name;
  std::string bytes;
  Keys want;
};

// What xterm sends, and the keys that it is; the same with xterm's own key
// strings learned (TerminalKeys below).
const std::vector<ByteCase>& xtermCases() {
  // Some literals are split because a hex escape takes in every hex digit after it: "\x1b"
  // followed by an a has to be written as two pieces.
  static const std::vector<ByteCase> cases = {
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
  return cases;
}

TEST(KeyDecoder, BytesBecomePcKeyPresses) {
  for (const ByteCase& c : xtermCases()) {
    SCOPED_TRACE(c.name);
    // UTF-8 is on and the key table empty here, so xterm's rules alone must give these keys. An
    // invalid form costs one key per byte: c0 af e0 80 af comes out as five kNone.
    EXPECT_EQ(decode(c.bytes), c.want);
  }
}

constexpr KeyPress kF1{0, 59};
constexpr KeyPress kF5{0, 63};
// Has the scan code of Tab; code 0 in place of 9 tells the two apart.
constexpr KeyPress kShiftTab{0, 15};
constexpr KeyPress kHome{0, 71};
constexpr KeyPress kLeft{0, 75};

// Key strings of the Linux console's entry and rxvt-unicode's that xterm's
// rules alone read otherwise, as a description would give them.
KeyTable linuxKeys() {
  // Pairs of capability name and byte string. By the rules '$' is an intermediate byte that more
  // must follow, so "\x1b[3$" is complete at its '$' only because it is learned.
  return learnedKeys({
      {"kf1", "\x1b[[A"},
      {"kf5", "\x1b[[E"},
      {"kcbt", "\x1b\t"},
      {"kcub1", "\x1b[D"},
      {"kDC", "\x1b[3$"},   // rxvt-unicode's Shift+Delete
      {"kfnd", "\x1b[1~"},  // vt220's Find, where the PC has Home
      {"kmous", "\x1b[M"},
      {"kbs", "\x7f"},
  });
}

TEST(KeyDecoder, TheTerminalsOwnKeyStringsAreOneKeyEach) {
  const ByteCase cases[] = {
      {"F1 of the Linux console", "\x1b[[A", {kF1}},
      {"F1, then a letter", "\x1b[[AA", {kF1, {'A', 0}}},
      {"F5 of the Linux console", "\x1b[[E", {kF5}},
      {"Shift+Tab as Escape and Tab", "\x1b\t", {kShiftTab}},
      {"a learned arrow", "\x1b[D", {kLeft}},
      {"xterm's keys still by the rules", "\x1b[A\x1bOP\x1b[15~", {{0, 72}, kF1, {0, 63}}},
      {"an intermediate byte ends a learned string", "\x1b[3$a", {kNone, {'a', 0}}},
      {"a string without a PC key is what the rules make of it", "\x1b[1~", {kHome}},
      {"the start of a string that goes on otherwise", "\x1b[[X", {kNone, {'X', 0}}},
      {"a string's start, then Escape", "\x1b[[\x1b[[A", {kNone, kF1}},
      {"Alt with a learned key", "\x1b\x1b[[A", {kNone}},
      {"Alt with a letter",
       "\x1b"
       "a",
       {kNone}},
      {"Escape alone", "\x1b", {{27, 1}}},
      {"a string's start alone", "\x1b[[", {kNone}},
  };
  // The strings are plain ASCII bytes, so the character set must make no difference to them.
  for (const bool utf8 : {true, false}) {
    for (const ByteCase& c : cases) {
      SCOPED_TRACE(c.name);
      // In "\x1b[[X" the match fails at the X: the held start counts as one kNone, and the X is
      // read afresh as a letter.
      EXPECT_EQ(decode(c.bytes, utf8, linuxKeys()), c.want);
    }
  }
}

TEST(KeyDecoder, TheStartOfALearnedStringWaitsForTheEscapeDelay) {
  // No clock runs in these tests. wait(kDelay) only tells a reader how long to wait for more
  // bytes, and expire() plays the part of that time running out.
  constexpr int kDelay = 25;
  KeyDecoder decoder(true, linuxKeys());
  // These bytes begin both the F1 and the F5 string, so no key can be given yet.
  EXPECT_EQ(decode(decoder, "\x1b[[", false), Keys{});
  EXPECT_EQ(decoder.wait(kDelay), kDelay);
  // Completes the string that the call before left in the decoder; the order of these calls
  // matters.
  EXPECT_EQ(decode(decoder, "A", false), Keys{kF1});  // at once, without the pause
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(decode(decoder, "\x1b[3$", false), Keys{kNone});
  EXPECT_FALSE(decoder.pending());
  // The whole of one string and the start of a longer one: the next byte,
  // or the pause, tells which.
  const KeyTable nested = {{"\x1bOw", kF1}, {"\x1bOwx", kF5}};
  KeyDecoder both(true, nested);
  EXPECT_EQ(decode(both, "\x1bOw", false), Keys{});
  EXPECT_EQ(both.wait(kDelay), kDelay);
  EXPECT_EQ(decode(both, "x", false), Keys{kF5});
  // The y rules out the longer string, so the shorter one is given as F1 and the y becomes a key
  // of its own.
  EXPECT_EQ(decode(both, "\x1bOwy", false), (Keys{kF1, {'y', 0}}));
  EXPECT_EQ(decode(both, "\x1bOw"), Keys{kF1});
  EXPECT_FALSE(both.pending());
}

TEST(KeyDecoder, OutsideUtf8EveryHighByteIsAKeyWithoutACode) {
  // The two bytes that make é in UTF-8 are two keys here, and a lone e9 is not read as a Latin-1
  // letter either.
  EXPECT_EQ(decode("\xc3\xa9"
                   "a\xe9",
                   false),
            (Keys{kNone, kNone, {'a', 0}, kNone}));
}

TEST(KeyDecoder, OnlyEscapeWaitsForTheDelay) {
  KeyDecoder decoder(true);
  // No UTF-8 character begins with ff, so there is nothing to wait for.
  EXPECT_EQ(decode(decoder, "a\xff", false), (Keys{{'a', 0}, kNone}));
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(decode(decoder, "\x1b", false), Keys{});
  EXPECT_TRUE(decoder.pending());
  decoder.expire();
  // Feeds nothing and only collects the key that expire() released.
  EXPECT_EQ(decode(decoder, "", false), (Keys{{27, 1}}));
}

TEST(KeyDecoder, AnUnfinishedCharacterWaitsLongerThanTheEscapeDelay) {
  constexpr int kDelay = 25;
  struct Case {
    const char* held;
    int wait;
  };
  // -1 stands for nothing held. Once Escape is followed by the start of a character, as in
  // "\x1b\xc3", the longer wait for the character applies.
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
    // Only fills the decoder; the keys are dropped, and the pause is left out so that the
    // unfinished part stays held.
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
  // The first byte was left held by the call before. The result of codeOf is used unchecked
  // because é has a code, 0x82.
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
      // The braces make a string of these two characters; parentheses would mean b copies of 'Z'.
      const Keys keys = decode(decoder, std::string{static_cast<char>(b), 'Z'}, false);
      // Calling back() on an empty vector is undefined, so an empty result has to end the test
      // here.
      ASSERT_FALSE(keys.empty());
      // The first byte may give a key too, as c3 gives a kNone before the Z, so only the last key
      // is compared.
      EXPECT_EQ(keys.back(), (KeyPress{'Z', 0}));
      EXPECT_FALSE(decoder.pending());
    }
  }
}

TEST(KeyDecoder, RandomBytesNeverSwallowTheLettersTypedAfterAPause) {
  const char* seedSetting = std::getenv("DUALREFLEX_SEED");
  // Without the variable each run uses the same seed. To repeat a failure found with another one,
  // set the variable to the seed in the trace; text that is no number makes stoul throw and the
  // test fail.
  const std::uint32_t seed = seedSetting ? std::stoul(seedSetting) : 20261222u;
  SCOPED_TRACE("DUALREFLEX_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(1, 5000);
  std::uniform_int_distribution<int> kind(0, 9);
  // Starts of sequences and characters that random bytes seldom form, so that the garbage often
  // breaks off inside one.
  const std::string pieces[] = {"\x1b[", "\x1bO",        "\x1b",    "\xe2\x94",
                                "\xc3",  "\xf0\x9f\x98", "\x1b[1;", "\x1b[["};
  for (const bool utf8 : {true, false}) {
    for (const KeyTable& table : {KeyTable{}, linuxKeys()}) {
      // One decoder serves all 300 rounds, so anything that a round leaves behind would spoil the
      // letters of the next.
      KeyDecoder decoder(utf8, table);
      for (int round = 0; round < 300; ++round) {
        std::string garbage;
        const int n = length(random);
        for (int i = 0; i < n; ++i) {
          // About one step in ten adds a whole piece, the others a single random byte.
          if (kind(random) == 0) {
            garbage += pieces[byte(random) % std::size(pieces)];
          } else {
            garbage.push_back(static_cast<char>(byte(random)));
          }
        }
        // The keys are dropped, since garbage may mean anything; what counts is that the pause
        // leaves nothing held.
        decode(decoder, garbage);  // a paste of garbage, then the user pauses
        const std::string typed = "Hello" + std::to_string(round);
        for (const char c : typed) {
          // One letter at a time and without a pause: each must come out on its own byte, not
          // merely by the end of the word.
          EXPECT_EQ(decode(decoder, std::string(1, c), false),
                    (Keys{{static_cast<std::uint8_t>(c), 0}}))
              << "round " << round;
        }
      }
    }
  }
}

// Bytes as a terminal sends them, decoded and typed into the line editor;
// each script ends with a pause after its last byte.
class TerminalKeyboard : public Keyboard {
 public:
  explicit TerminalKeyboard(std::string bytes) : bytes_(std::move(bytes)) {}
  // Takes finished keys before it feeds another byte, because one byte can release two keys: the A
  // after a lone c3 gives kNone and then the A.
  std::optional<KeyPress> nextKey() override {
    for (;;) {
      if (auto key = decoder_.take()) return key;
      if (next_ < bytes_.size()) {
        decoder_.feed(static_cast<std::uint8_t>(bytes_[next_++]));
      } else if (decoder_.pending()) {
        // The loop relies on expire() leaving nothing pending; otherwise it would never reach the
        // end of the input.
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

// In code page 437 the note is code 13, the inverse bullet 8 and the left arrow 27, the codes of
// Enter, Backspace and Escape. Passed on as codes, pasted glyphs would end or erase the line.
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
    // Blank and '/' are the first and last intermediate bytes of a control sequence; '1' and ';'
    // are parameter bytes.
    KeyDecoder decoder(true);
    decoder.feed(0x1b);
    decoder.feed('[');
    // Read after the sequence has begun, so that only what the filler bytes allocate is counted.
    const std::size_t before = testing::bytesAllocated();
    for (int i = 0; i < 1000000; ++i) decoder.feed(static_cast<std::uint8_t>(filler));
    // Storing every byte would take about a million; 1024 leaves room for a small buffer that
    // grows a few times.
    EXPECT_LT(testing::bytesAllocated() - before, 1024u) << "filler '" << filler << "'";
    // The '~' ends the endless sequence as a single unknown key, and the a shows that the decoder
    // is back to plain text.
    EXPECT_EQ(decode(decoder, "~a"), (Keys{kNone, {'a', 0}})) << "filler '" << filler << "'";
  }
}

TEST(KeyDecoder, ARunOfEscapesHoldsABoundedNumberOfBytes) {
  // Each Escape after the first is one more Alt: a million are one key.
  for (const KeyTable& table : {KeyTable{}, linuxKeys()}) {
    KeyDecoder decoder(true, table);
    const std::size_t before = testing::bytesAllocated();
    for (int i = 0; i < 1000000; ++i) decoder.feed(0x1b);
    EXPECT_LT(testing::bytesAllocated() - before, 1024u);
    EXPECT_EQ(decode(decoder, "[A", false), Keys{kNone});  // Alt with the Up arrow
    for (int i = 0; i < 1000000; ++i) decoder.feed(0x1b);
    EXPECT_EQ(decode(decoder, ""), Keys{kNone});
    EXPECT_EQ(decode(decoder, "a", false), (Keys{{'a', 0}}));
  }
}

// The parse alone: the first key of the pending bytes and how many it took,
// or partial, or none; the bytes after the key are left for the next.
TEST(KeyParser, TheFirstKeyOfThePendingBytesAndItsLength) {
  using Status = KeyParse::Status;
  const struct {
    const char* name;
    std::string pending;
    bool expired;
    Status status;
    std::size_t length;
    std::optional<KeyPress> key;
    bool inCharacter;
  } cases[] = {
      {"nothing pending", "", false, Status::none, 0, std::nullopt, false},
      {"nothing pending after the wait", "", true, Status::none, 0, std::nullopt, false},
      {"a letter, then more", "ab", false, Status::complete, 1, KeyPress{'a', 0}, false},
      {"an arrow, then a letter", "\x1b[Dx", false, Status::complete, 3, kLeft, false},
      {"Escape alone", "\x1b", false, Status::partial, 0, std::nullopt, false},
      {"Escape alone after the wait", "\x1b", true, Status::complete, 1, KeyPress{27, 1}, false},
      {"a sequence cut short", "\x1b[1;", false, Status::partial, 0, std::nullopt, false},
      {"a sequence cut short after the wait", "\x1b[1;", true, Status::complete, 4, kNone, false},
      {"a broken sequence leaves its last byte", "\x1b[1\x07", false, Status::complete, 3, kNone,
       false},
      {"half a character", "\xe2\x94", false, Status::partial, 0, std::nullopt, true},
      {"Alt with half a character", "\x1b\xe2", false, Status::partial, 0, std::nullopt, true},
      {"half a character after the wait", "\xe2\x94", true, Status::complete, 2, kNone, false},
      {"a glyph without a code is no key",
       "\xe2\x82\xac"
       "a",
       false, Status::complete, 3, std::nullopt, false},
      {"Alt with a letter",
       "\x1b"
       "ab",
       false, Status::complete, 2, kNone, false},
      {"Escapes in a row are one Alt", "\x1b\x1b\x1b[Ax", false, Status::complete, 5, kNone, false},
      {"SS3 with no final", "\x1bO\x07", false, Status::complete, 2, kNone, false},
  };
  for (const bool learned : {false, true}) {
    const KeyParser parser(true, learned ? linuxKeys() : KeyTable{});
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (learned ? ", with the Linux console's strings" : ""));
      const KeyParse parse = parser.parse(c.pending, c.expired);
      EXPECT_EQ(parse.status, c.status);
      if (c.status == Status::complete) {
        EXPECT_EQ(parse.length, c.length);
        EXPECT_EQ(parse.key, c.key);
      }
      if (c.status == Status::partial) {
        EXPECT_EQ(parse.inCharacter, c.inCharacter);
      }
    }
  }
  // A string of the terminal's own: its start is partial until the wait
  // passes; the whole of one that begins a longer one waits for the next byte.
  const KeyParser console(true, linuxKeys());
  EXPECT_EQ(console.parse("\x1b[[", false).status, Status::partial);
  EXPECT_EQ(console.parse("\x1b[[Ab", false).length, 4u);
  EXPECT_EQ(console.parse("\x1b[[Ab", false).key, kF1);
  EXPECT_EQ(console.parse("\x1b[[", true).key, kNone);  // Alt+[ and [
  EXPECT_EQ(console.parse("\x1b[[", true).length, 3u);
  const KeyParser nested(true, {{"\x1bOw", kF1}, {"\x1bOwx", kF5}});
  EXPECT_EQ(nested.parse("\x1bOw", false).status, Status::partial);
  EXPECT_EQ(nested.parse("\x1bOw", true).key, kF1);
  EXPECT_EQ(nested.parse("\x1bOwy", false).length, 3u);
  EXPECT_EQ(nested.parse("\x1bOwx", false).key, kF5);
}

TEST(KeyDecoder, IntermediateBytesMakeAnyKeyUnknown) {
  // One blank is enough to turn Delete, "\x1b[3~", into an unknown key. The bytes up to the final
  // '~' still belong to that one key, so none of them is typed as text.
  const std::pair<std::string, Keys> cases[] = {
      {"\x1b[ A", {kNone}},
      {"\x1b[3 ~", {kNone}},
      {"\x1b[3~", {{0, 83}}},
      {"\x1b[!3~x", {kNone, {'x', 0}}},
  };
  for (const auto& [bytes, keys] : cases) EXPECT_EQ(decode(bytes), keys) << bytes;
}

// The terminal descriptions (of ncurses-base) whose key strings are checked.
const char* const kTerminals[] = {"xterm",  "xterm-256color", "linux", "rxvt-unicode",
                                  "screen", "tmux-256color",  "vt100", "vt220"};

// The table that the terminal adapter learns from the current description.
KeyTable learnedFromDescription() {
  return learnedKeys(terminfo::Capabilities::ofCurrentTerminal().keys());
}

// Makes key strings readable in a failure trace. Escape becomes \E, and other control bytes become
// ^ and the character with bit 0x40 flipped: 08 gives ^H and 7f gives ^?. Bytes from 80 up pass
// unchanged.
std::string shown(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c == '\x1b') {
      out += "\\E";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      out += "^" + std::string(1, static_cast<char>(c ^ 0x40));
    } else {
      out += c;
    }
  }
  return out;
}

TEST(TerminalKeys, EveryKeyStringOfTheTerminalIsOneKey) {
  for (const char* terminal : kTerminals) {
    SCOPED_TRACE(terminal);
    const testing::TerminalDescription description(terminal);
    ASSERT_TRUE(description.loaded()) << "no terminfo entry " << terminal;
    // The key strings as infocmp prints them, not as the program reads them.
    const auto strings = testing::infocmp(terminal).keys();
    ASSERT_FALSE(strings.empty()) << "infocmp prints no key of " << terminal;
    const KeyTable learned = learnedFromDescription();
    for (const bool utf8 : {true, false}) {
      for (const auto& [name, bytes] : strings) {
        SCOPED_TRACE(name + "=" + shown(bytes) + (utf8 ? " UTF-8" : " ASCII"));
        KeyDecoder decoder(utf8, learned);
        Keys keys = decode(decoder, bytes, false);
        // A string that no other one goes on from is a key at once; the
        // mouse report's start is no key and waits for the report's rest.
        const bool startsAnother =
            std::any_of(strings.begin(), strings.end(), [&bytes](const auto& other) {
              return other.second.size() > bytes.size() && other.second.starts_with(bytes);
            });
        if (!startsAnother && name != "kmous") {
          EXPECT_FALSE(decoder.pending()) << "waits";
        }
        const Keys afterPause = decode(decoder, "");
        keys.insert(keys.end(), afterPause.begin(), afterPause.end());
        ASSERT_EQ(keys.size(), 1u);
        if (const auto key = keyOfCapability(name)) {
          EXPECT_EQ(keys[0], *key);
        }
      }
    }
  }
}

// The keys that xterm's rules alone do not read as one, on the terminals
// that send them.
TEST(TerminalKeys, KeysOfOtherTerminalsAreThePcKeys) {
  const struct {
    const char* terminal;
    std::string bytes;
    KeyPress key;
  } cases[] = {
      {"linux", "\x1b[[A", kF1},          {"linux", "\x1b[[E", kF5},
      {"linux", "\x1b\t", kShiftTab},     {"linux", "\x1b[G", {'5', 0}},  // the keypad's middle key
      {"rxvt-unicode", "\x1b[3$", kNone}, {"rxvt-unicode", "\x1b[7~", kHome},
      {"vt220", "\x1b[1~", kHome},  // Find
      {"vt220", "\x08", {8, 14}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.terminal) + " " + shown(c.bytes));
    const testing::TerminalDescription description(c.terminal);
    ASSERT_TRUE(description.loaded());
    KeyDecoder decoder(true, learnedFromDescription());
    EXPECT_EQ(decode(decoder, c.bytes + "x", false), (Keys{c.key, {'x', 0}}));
  }
}

// A capability's PC key is the key that xterm's string for it gives by the
// rules alone, and xterm's bytes give the same keys with its strings learned.
TEST(TerminalKeys, XtermsStringsMeanWhatTheRulesReadInThem) {
  const testing::TerminalDescription description("xterm-256color");
  ASSERT_TRUE(description.loaded());
  for (const auto& [name, bytes] : testing::infocmp("xterm-256color").keys()) {
    if (const auto key = keyOfCapability(name)) {
      EXPECT_EQ(decode(bytes), Keys{*key}) << name;
    }
  }
  const KeyTable learned = learnedFromDescription();
  for (const ByteCase& c : xtermCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.bytes, true, learned), c.want);
  }
}

TEST(EscapeDelay, TheSettingIsHonouredWhenItIsANumber) {
  EXPECT_EQ(escapeDelayFrom(nullptr, 25), 25);
  EXPECT_EQ(escapeDelayFrom("", 25), 25);
  EXPECT_EQ(escapeDelayFrom("100", 25), 100);
  EXPECT_EQ(escapeDelayFrom("0", 25), 0);
  // A number at the start is not enough, as "10ms" shows, and 99999 is a number but out of range;
  // all of these fall back to the default.
  for (const char* bad : {"-1", "abc", "10ms", "99999"})
    EXPECT_EQ(escapeDelayFrom(bad, 25), 25) << bad;
}

TEST(StartFailure, TheTerminalTypeIsNamedWithNothingRawInIt) {
  EXPECT_EQ(termSetting("dumb"), "TERM=dumb");
  // Control bytes are spelled out as \x and two hex digits, so printing the message cannot set
  // them off in the terminal; the plain characters between them stay.
  EXPECT_EQ(termSetting("x\x1b]0;T\x07\xc2\x9b"), "TERM=x\\x1b]0;T\\x07\\xc2\\x9b");
  EXPECT_EQ(unknownTerminalType(nullptr, 0), "the terminal type is not known: TERM is not set");
  EXPECT_EQ(unknownTerminalType("", 0), "the terminal type is not known: TERM is empty");
  EXPECT_EQ(unknownTerminalType("nosuch", 0),
            "the terminal type TERM=nosuch is not known (no terminfo entry)");
  // The second argument follows the terminfo setup status: 0 for no such entry, -1 for no
  // database.
  EXPECT_EQ(unknownTerminalType("xterm", -1),
            "no terminal description can be read for TERM=xterm (no terminfo database)");
}

TEST(CodePage437, EveryCodeHasAGlyphAndTheTableRoundTrips) {
  EXPECT_EQ(glyphOf(0), U' ');
  EXPECT_EQ(glyphOf(32), U' ');
  EXPECT_EQ(glyphOf(0x1B), U'←');
  EXPECT_EQ(glyphOf(0x7F), U'⌂');
  EXPECT_EQ(glyphOf(0xDB), U'█');
  EXPECT_EQ(glyphOf(0xE1), U'ß');
  // Starts at 1 because codes 0 and 32 share the blank, and codeOf can lead back to only one of
  // them, here 32. The counter is an int, as an 8-bit one would never reach 256.
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(codeOf(glyphOf(static_cast<std::uint8_t>(code))), code) << code;
    const char standIn = asciiStandIn(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(standIn >= 32 && standIn < 127) << code;
  }
}

}  // namespace
}  // namespace dualreflex
