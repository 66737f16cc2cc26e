#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dualreflex {
namespace {

// What the decoder made of a text: each character as U+hex, each lost
// sequence as "bad", a character left unfinished at the end as "cut".
std::vector<std::string> decodeAll(const std::string& bytes) {
  std::vector<std::string> out;
  Utf8Decoder decoder;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The cast keeps bytes from 0x80 up positive where char is signed.
    switch (decoder.feed(static_cast<std::uint8_t>(bytes[i]))) {
      case Utf8Step::pending: break;
      case Utf8Step::complete: {
        char text[16];
        std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(decoder.character()));
        out.push_back(text);
        break;
      }
      case Utf8Step::invalid: out.push_back("bad"); break;
      // For E2 98 41 the third byte ends the sequence as bad, i steps back, and the second feed
      // gives U+0041. Without the step back the A would be lost.
      case Utf8Step::cutShort:
        out.push_back("bad");
        --i;  // the byte is not taken: it is fed again
        break;
    }
  }
  if (decoder.pending()) out.push_back("cut");
  return out;
}

struct Case {
  const char* what;
  // Rows split a literal where a letter such as a follows a hex escape, as it would otherwise be
  // read as part of the escape.
  std::string bytes;
  // E0 80 B1 gives three bad: 80 cuts E0 short, is fed again as a stray, and B1 is a stray too.
  std::vector<std::string> decoded;
  // Offset where the first faulty sequence begins, not the byte that exposes it. An unfinished end
  // counts as faulty: the last row gives 1, the place of F0.
  std::size_t invalidAt;
};

constexpr std::size_t kValid = std::string::npos;

// clang-format off
const Case kCases[] = {
    {"ASCII and NUL", std::string("a\0\x7f", 3), {"U+0061", "U+0000", "U+007F"}, kValid},
    {"each length at its lowest", "\xc2\x80\xe0\xa0\x80\xf0\x90\x80\x80", {"U+0080", "U+0800", "U+10000"}, kValid},
    {"each length at its highest", "\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf", {"U+07FF", "U+FFFF", "U+10FFFF"}, kValid},
    {"glyphs", "\xe2\x98\xba\xe2\x99\xaa\xc3\xa9", {"U+263A", "U+266A", "U+00E9"}, kValid},
    {"around the surrogates", "\xed\x9f\xbf\xee\x80\x80", {"U+D7FF", "U+E000"}, kValid},
    {"overlong of two bytes", "\xc0\xaf" "a", {"bad", "bad", "U+0061"}, 0},
    {"overlong of two bytes, C1", "\xc1\xbf", {"bad", "bad"}, 0},
    {"overlong of three bytes", "x\xe0\x80\xb1", {"U+0078", "bad", "bad", "bad"}, 1},
    {"overlong of three bytes, highest", "\xe0\x9f\xbf", {"bad", "bad", "bad"}, 0},
    {"overlong of four bytes", "\xf0\x8f\xbf\xbf", {"bad", "bad", "bad", "bad"}, 0},
    {"a surrogate", "\xed\xa0\x80", {"bad", "bad", "bad"}, 0},
    {"the last surrogate", "ab\xed\xbf\xbf", {"U+0061", "U+0062", "bad", "bad", "bad"}, 2},
    {"past U+10FFFF", "\xf4\x90\x80\x80", {"bad", "bad", "bad", "bad"}, 0},
    {"lead bytes that never lead", "\xf5\xf8\xfe\xff", {"bad", "bad", "bad", "bad"}, 0},
    {"a stray continuation", "\x80\xbf", {"bad", "bad"}, 0},
    {"cut short by ASCII", "\xe2\x98" "A", {"bad", "U+0041"}, 0},
    {"cut short by a lead", "\xc3\xc3\xa9", {"bad", "U+00E9"}, 0},
    {"unfinished at the end", "a\xf0\x9f\x98", {"U+0061", "cut"}, 1},
};
// clang-format on

TEST(Utf8Decoder, DecodesStrictlyAByteAtATime) {
  for (const Case& c : kCases) {
    EXPECT_EQ(decodeAll(c.bytes), c.decoded) << c.what;
    EXPECT_EQ(invalidUtf8At(c.bytes), c.invalidAt) << c.what;
  }
}

TEST(Utf8Decoder, ResetForgetsAnUnfinishedCharacter) {
  Utf8Decoder decoder;
  EXPECT_EQ(decoder.feed(0xE2), Utf8Step::pending);
  EXPECT_TRUE(decoder.pending());
  decoder.reset();
  EXPECT_FALSE(decoder.pending());
  // 98 would have continued E2, so invalid here shows that nothing of E2 was left.
  EXPECT_EQ(decoder.feed(0x98), Utf8Step::invalid);
}

TEST(Utf8Encoder, EveryScalarValueRoundTrips) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates are not scalar values, and the decoder refuses them.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string bytes;
    appendUtf8(bytes, c);
    Utf8Decoder decoder;
    std::size_t complete = 0;
    for (const char b : bytes)
      complete += decoder.feed(static_cast<std::uint8_t>(b)) == Utf8Step::complete;
    ASSERT_EQ(complete, 1u) << std::hex << static_cast<unsigned>(c);
    ASSERT_EQ(decoder.character(), c);
    // Pins the borders between lengths: U+07FF takes two bytes, U+0800 three.
    ASSERT_EQ(bytes.size(), c < 0x80 ? 1u : c < 0x800 ? 2u : c < 0x10000 ? 3u : 4u);
  }
}

TEST(VisibleText, ShowsControlsAndBadBytesAsEscapes) {
  struct Shown {
    const char* what;
    std::string text;
    std::string shown;
  };
  // clang-format off
  const Shown cases[] = {
      {"plain ASCII", "60 litres", "60 litres"},
      {"characters beyond ASCII", "\u263a \u00e9 \u20ac \U0001F600", "\u263a \u00e9 \u20ac \U0001F600"},
      {"the first and last printable", " ~\u00a0", " ~\u00a0"},
      {"ESC, BEL and the title", "6\x1b]0;PWNED\a\x1b[2J", "6\\e]0;PWNED\\x07\\e[2J"},
      {"NUL", std::string("a\0b", 3), "a\\x00b"},
      {"tab and line ends", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {"the last C0 control and DEL", "\x1f\x7f", "\\x1f\\x7f"},
      {"a backslash, so that an escape reads one way", "\\x41\\e", "\\\\x41\\\\e"},
      {"C1 controls as characters", "\u0080a\u0085b\u009b2J\u009f", "\\x80a\\x85b\\x9b2J\\x9f"},
      {"C1 controls as lone bytes", "\x9b" "2J\x85", "\\x9b2J\\x85"},
      {"bytes that never lead", "\xc0\xc1\xf5\xff", "\\xc0\\xc1\\xf5\\xff"},
      {"an overlong ESC", "\xc0\x9b", "\\xc0\\x9b"},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"cut short by ASCII", "\xe2\x98" "A", "\\xe2\\x98" "A"},
      {"cut short by a lead", "\xc3\xc3\xa9", "\\xc3\u00e9"},
      {"unfinished at the end", "a\xf0\x9f\x98", "a\\xf0\\x9f\\x98"},
      {"bidi overrides and isolates", "a\u202ecba\u202c\u2066x\u2069", "a\\u202ecba\\u202c\\u2066x\\u2069"},
      {"the first and last embedding", "\u202a\u202b\u202d", "\\u202a\\u202b\\u202d"},
      {"zero-width and direction marks", "\u200b\u200c\u200d\u200e\u200f", "\\u200b\\u200c\\u200d\\u200e\\u200f"},
      {"the Arabic letter mark and a BOM inside", "x\u061cy\ufeffz", "x\\u061cy\\ufeffz"},
      {"line and paragraph separators", "a\u2028b\u2029c", "a\\u2028b\\u2029c"},
      {"their neighbours stay", "\u200a\u2010\u2027\u202f\u2065\u206a\u061b\ufefe", "\u200a\u2010\u2027\u202f\u2065\u206a\u061b\ufefe"},
  };
  // clang-format on
  for (const Shown& c : cases) EXPECT_EQ(visibleText(c.text), c.shown) << c.what;
}

TEST(VisibleText, NoCharacterAndNoByteComesOutAsAControl) {
  // Every character, and every byte alone: what comes out is UTF-8 without
  // a control character, and only what needs no escape is left as it was.
  auto check = [](const std::string& text) {
    const std::string shown = visibleText(text);
    ASSERT_EQ(invalidUtf8At(shown), std::string_view::npos) << shown;
    forEachCharacter(shown, [&](char32_t c) {
      ASSERT_FALSE(c < 0x20 || (c >= 0x7F && c <= 0x9F)) << std::hex << static_cast<unsigned>(c);
    });
  };
  for (char32_t c = 0; c <= 0x10FFFF; c += c < 0x800 ? 1 : 61) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string text;
    appendUtf8(text, c);
    check(text);
    if (((c >= 0x20 && c < 0x7F && c != '\\') || c >= 0xA0) && !isInvisibleFormat(c)) {
      EXPECT_EQ(visibleText(text), text);
    }
  }
  for (int byte = 0; byte < 256; ++byte) check(std::string(1, static_cast<char>(byte)));
}

// For a terminal of an 8-bit encoding: a character with a byte of 0x80 to
// 0x9F in its UTF-8 (a C1 control there) as the escapes of its bytes, every
// other one as it is; and after visibleText no such byte is left at all.
TEST(WithoutEightBitControls, EscapesEveryCharacterWithAC1Byte) {
  struct Shown {
    const char* what;
    std::string text;
    std::string shown;
  };
  // clang-format off
  const Shown cases[] = {
      {"ASCII and escapes", "6\\e]0;x", "6\\e]0;x"},
      {"Latin-1 letters without such a byte", "\u00e9\u00a0\u00ff", "\u00e9\u00a0\u00ff"},
      {"U+00DB, whose second byte is CSI", "\u00db" "2J", "\\xc3\\x9b" "2J"},
      {"the first and last of C3 80 to C3 9F", "\u00c0\u00df", "\\xc3\\x80\\xc3\\x9f"},
      {"a box-drawing line", "a\u2500b", "a\\xe2\\x94\\x80b"},
      {"the smiling face (E2 98 BA)", "\u263a", "\\xe2\\x98\\xba"},
      {"beside ones without", "\u263a\u00e9\u4e2d", "\\xe2\\x98\\xba\u00e9\u4e2d"},
      {"a four-byte character", "\U0001F600", "\\xf0\\x9f\\x98\\x80"},
      {"bytes that are no UTF-8: the C1 ones escaped", "\x9b" "2J\xff\xe2\x98" "A", "\\x9b" "2J\xff\xe2\\x98" "A"},
  };
  // clang-format on
  for (const Shown& c : cases) EXPECT_EQ(withoutEightBitControls(c.text), c.shown) << c.what;
  for (char32_t c = 0x80; c <= 0x10FFFF; c += c < 0x800 ? 1 : 61) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string text;
    appendUtf8(text, c);
    const std::string shown = withoutEightBitControls(visibleText(text));
    for (const char byte : shown)
      ASSERT_FALSE(static_cast<std::uint8_t>(byte) >= 0x80 &&
                   static_cast<std::uint8_t>(byte) <= 0x9F)
          << std::hex << static_cast<unsigned>(c);
  }
}

// Bytes that are no UTF-8 are the terminal's own encoding, as the system's
// words are in a Latin-1 locale: each stays as it is but a C1 byte; a bad
// or cut sequence loses no byte.
TEST(WithoutEightBitControls, KeepsTheBytesOfAnotherEncodingButC1Ones) {
  struct Shown {
    const char* what;
    std::string text;
    std::string shown;
  };
  // clang-format off
  const Shown cases[] = {
      {"strerror in pt_BR.ISO-8859-1", "Arquivo ou diret\xf3rio inexistente",
       "Arquivo ou diret\xf3rio inexistente"},
      {"Latin-1 letters", "\xe9t\xe9 \xe0 \xff", "\xe9t\xe9 \xe0 \xff"},
      {"a lone continuation byte", "a\x80" "b\xbf", "a\\x80" "b\xbf"},
      {"a lead byte cut at the end", "x\xe2\x94", "x\xe2\\x94"},
      {"a lead byte alone at the end", "x\xc3", "x\xc3"},
      {"a lead byte before ASCII", "\xc3" "A", "\xc3" "A"},
      {"an overlong NUL", "\xc0\x80", "\xc0\\x80"},
      {"an overlong form of CSI", "\xe0\x82\x9b", "\xe0\\x82\\x9b"},
      {"a surrogate", "\xed\xa0\x80", "\xed\xa0\\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\xf4\\x90\\x80\\x80"},
      {"U+009B itself", "\xc2\x9b", "\\xc2\\x9b"},
      {"a bad lead before a good character", "\xff\xc3\x9b", "\xff\\xc3\\x9b"},
  };
  // clang-format on
  for (const Shown& c : cases) EXPECT_EQ(withoutEightBitControls(c.text), c.shown) << c.what;
  // Every text of one or two bytes: no C1 byte is left, and of one that is
  // no UTF-8 every byte from 0xA0 up is there as it is, in its order.
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      std::string text(1, static_cast<char>(first));
      if (second >= 0) text += static_cast<char>(second);
      const std::string shown = withoutEightBitControls(text);
      std::string kept;
      for (const char byte : shown) {
        ASSERT_FALSE(static_cast<std::uint8_t>(byte) >= 0x80 &&
                     static_cast<std::uint8_t>(byte) <= 0x9F)
            << first << " " << second;
        if (static_cast<std::uint8_t>(byte) >= 0xA0) kept += byte;
      }
      std::string high;
      for (const char byte : text)
        if (static_cast<std::uint8_t>(byte) >= 0xA0) high += byte;
      if (invalidUtf8At(text) != std::string::npos) {
        EXPECT_EQ(kept, high) << first << " " << second;
      }
    }
  }
}

}  // namespace
}  // namespace dualreflex
