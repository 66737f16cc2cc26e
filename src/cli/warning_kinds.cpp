#include "cli/warning_kinds.h"

#include "base/text.h"
#include "cli/driver_input.h"

namespace dualreflex {

namespace {

// Where a number stood in the words (no warning's words hold this byte).
constexpr char kSlot = '\x01';

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isWordCharacter(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.';
}

// The length of the number at `at` in `words` ("-2.34E-002", "6.74"), 0
// when none begins there: a digit, or a minus before one, after a character
// that is not part of a word ("V2" and "port 2" are names, not numbers).
std::size_t numberAt(std::string_view words, std::size_t at) {
  if (at > 0 && isWordCharacter(words[at - 1])) return 0;
  if (words.substr(0, at).ends_with("port ")) return 0;
  std::size_t i = at;
  if (words[i] == '-') ++i;
  if (i >= words.size() || !isDigit(words[i])) return 0;
  while (i < words.size() && isDigit(words[i])) ++i;
  if (i + 1 < words.size() && words[i] == '.' && isDigit(words[i + 1])) {
    ++i;
    while (i < words.size() && isDigit(words[i])) ++i;
  }
  if (i < words.size() && (words[i] == 'E' || words[i] == 'e')) {
    std::size_t j = i + 1;
    if (j < words.size() && (words[j] == '-' || words[j] == '+')) ++j;
    if (j < words.size() && isDigit(words[j])) {
      while (j < words.size() && isDigit(words[j])) ++j;
      i = j;
    }
  }
  return i - at;
}

}  // namespace

WarningKind WarningKind::of(std::string_view words) {
  WarningKind kind;
  kind.pattern_.reserve(words.size());
  for (std::size_t i = 0; i < words.size();) {
    const std::size_t length = numberAt(words, i);
    const auto value = length > 0 ? readDecimalDouble(words.substr(i, length)) : std::nullopt;
    if (!value) {
      kind.pattern_ += words[i++];
      continue;
    }
    const std::string text(words.substr(i, length));
    kind.pattern_ += kSlot;
    kind.numbers_.push_back({*value, *value, text, text});
    i += length;
  }
  return kind;
}

void WarningKind::merge(const WarningKind& other) {
  for (std::size_t n = 0; n < numbers_.size() && n < other.numbers_.size(); ++n) {
    Number& mine = numbers_[n];
    const Number& theirs = other.numbers_[n];
    if (theirs.low < mine.low) {
      mine.low = theirs.low;
      mine.lowText = theirs.lowText;
    }
    if (theirs.high > mine.high) {
      mine.high = theirs.high;
      mine.highText = theirs.highText;
    }
  }
}

std::string WarningKind::words() const {
  std::string words;
  std::size_t n = 0;
  for (const char c : pattern_) {
    if (c != kSlot) {
      words += c;
      continue;
    }
    const Number& number = numbers_[n++];
    words += number.low == number.high ? number.lowText
                                       : filled("{} to {}", {number.lowText, number.highText});
  }
  return words;
}

}  // namespace dualreflex
