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

}  // namespace dualreflex
