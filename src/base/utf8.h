#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dualreflex {

/// What a byte did to the UTF-8 decoder.
enum class Utf8Step {
  pending,   // it begins or continues a character; more bytes are to come
  complete,  // it ends a character: Utf8Decoder::character()
  invalid,   // it is no part of any character (a stray continuation, a byte that never leads)
  cutShort,  // it cannot continue the character begun: that one is lost, and this
             // byte is not taken (feed it again: it may begin the next)
};

/// The one UTF-8 decoder of the program, strict and incremental: a byte at a
/// time, so a terminal's keys and a text's characters decode alike. Overlong
/// forms, surrogates (U+D800 to U+DFFF) and code points above U+10FFFF are
/// invalid; the range of each continuation byte is checked as it comes, so a
/// bad sequence shows itself at its first wrong byte.
class Utf8Decoder {
 public:
  Utf8Step feed(std::uint8_t byte);
  /// The character that the last `complete` ended.
  char32_t character() const { return character_; }
  /// Bytes of an unfinished character are held.
  bool pending() const { return continuations_ > 0; }
  /// Forgets an unfinished character.
  void reset() { continuations_ = 0; }

 private:
  char32_t character_ = 0;
  int continuations_ = 0;       // bytes still to come
  std::uint8_t lowest_ = 0x80;  // the range of the next continuation byte
  std::uint8_t highest_ = 0xBF;
};

/// Where a text stops being UTF-8: the byte offset of the first bad
/// sequence, or npos for a text that is UTF-8 throughout.
std::size_t invalidUtf8At(std::string_view text);

/// Calls `each(character)` for each character of a text that is UTF-8
/// throughout (check with invalidUtf8At first).
template <typename Each>
void forEachCharacter(std::string_view utf8, Each each) {
  Utf8Decoder decoder;
  for (const char byte : utf8)
    if (decoder.feed(static_cast<std::uint8_t>(byte)) == Utf8Step::complete)
      each(decoder.character());
}

/// Appends the UTF-8 form of `character` (at most U+10FFFF, no surrogate).
void appendUtf8(std::string& out, char32_t character);

/// Whether `c` is a character that a terminal shows as nothing while it
/// reorders, hides or breaks the text around it: the bidirectional
/// embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069),
/// the Arabic letter mark (U+061C), the zero-width characters and direction
/// marks (U+200B to U+200F), the zero-width no-break space (U+FEFF) and the
/// line and paragraph separators (U+2028, U+2029).
bool isInvisibleFormat(char32_t c);

/// A text from outside as a message may show it on a terminal: no control
/// character and no byte that is no UTF-8 goes through raw. ESC is `\e`,
/// Tab, LF and CR are `\t`, `\n` and `\r`, a backslash is `\\` (so that
/// every escape reads one way), and every other C0 control, DEL, C1 control
/// (U+0080 to U+009F) and each byte of a bad UTF-8 sequence is `\xNN` (a C1
/// control by its code point, `\x9b` for U+009B, as its lone byte shows).
/// A character that reorders, hides or breaks the text around it without a
/// glyph of its own (isInvisibleFormat) is `\u` and its four hex digits,
/// `\u202e`. Every other character stays as it is.
std::string visibleText(std::string_view text);

/// A message's text for a terminal whose encoding is not UTF-8, where the
/// bytes 0x80 to 0x9F are C1 controls (0x9b is CSI): each character whose
/// UTF-8 holds such a byte as the `\xNN` of its bytes ("\xc3\x9b" for
/// U+00DB), and such a byte that is no UTF-8 as its `\xNN`; every other byte
/// as it is, so that the system's words in the terminal's own encoding (a
/// Latin-1 "diret\xf3rio") show as they are.
std::string withoutEightBitControls(std::string_view text);

}  // namespace dualreflex
