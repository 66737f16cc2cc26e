#pragma once
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace dualreflex {

/// A text of the program: a sequence of 8-bit character codes.
using Text = std::string;

/// One piece of a text that filled() puts in a hole: a string literal or
/// other C string, a view, or a Text, held by its address alone (it lives as
/// long as the call that it is given to), or a number as fixedText() writes
/// it (fixed()). filled() measures a C string, looks inside a Text and
/// writes a number, so that each piece costs its caller two or three words
/// and no code of its own.
class TextPiece {
 public:
  TextPiece(const char* text) : address_(text), size_(kCString) {}
  TextPiece(const Text& text) : address_(&text), size_(kText) {}
  TextPiece(std::string_view text) : address_(text.data()), size_(text.size()) {}
  /// `x` with `decimals` (0 to 6) after the point, as fixedText(x, decimals).
  friend TextPiece fixed(double x, int decimals) { return TextPiece(x, decimals); }

  /// Appends the piece to text.
  void appendTo(Text& text) const;
  /// The piece's length, or for a number a guess.
  std::size_t sizeGuess() const;

 private:
  TextPiece(double x, int decimals) : number_(x), size_(kFixed), decimals_(decimals) {}
  std::string_view view() const;

  static constexpr std::size_t kCString = std::size_t(-1);
  static constexpr std::size_t kText = std::size_t(-2);
  static constexpr std::size_t kFixed = std::size_t(-3);
  union {
    const void* address_;
    double number_;
  };
  std::size_t size_;
  int decimals_;  // for a number only: the others leave it unwritten
};
TextPiece fixed(double x, int decimals);

/// The pattern with each `{}` in it filled by the next of the pieces, in one
/// allocation: the messages and lines of the program are made in one call,
/// their words in one constant, where a chain of `+` makes and frees a
/// string at every step. Any other brace is itself; the pieces are as many
/// as the pattern's `{}`.
Text filledPieces(const char* pattern, const TextPiece* pieces, std::size_t count);
inline Text filled(const char* pattern, std::initializer_list<TextPiece> pieces) {
  return filledPieces(pattern, pieces.begin(), pieces.size());
}

/// filled(), appended to text. No piece may be a view into text, which may
/// move as it grows.
void appendFilledPieces(Text& text, const char* pattern, const TextPiece* pieces,
                        std::size_t count);
inline void appendFilled(Text& text, const char* pattern, std::initializer_list<TextPiece> pieces) {
  appendFilledPieces(text, pattern, pieces.begin(), pieces.size());
}

/// A blank, as values, fields and lines of the command line's inputs may have
/// around them: a space or a tab.
constexpr bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

/// text without the blanks at either end.
constexpr std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isSpaceOrTab(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpaceOrTab(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace dualreflex
