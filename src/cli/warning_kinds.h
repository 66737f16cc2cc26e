#pragma once
// A design's warning as a kind and the numbers that vary within it, so that
// a sweep says each kind once: "LVD = -0.9 to -0.02 cm: the vent length is
// not positive ..." for every design whose vent length is not, however its
// numbers differ. The kind is the words with each number taken out; a
// port's number ("port 2") stays in the words, as it names what is meant.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dualreflex {

/// The most kinds that a sweep holds; a warning of any further kind is
/// said as it comes.
inline constexpr std::size_t kMostHeldKinds = 64;

class WarningKind {
 public:
  /// The kind of `words` and their numbers.
  static WarningKind of(std::string_view words);

  bool sameKind(const WarningKind& other) const { return pattern_ == other.pattern_; }
  /// Takes in the numbers of another warning of the same kind: each number
  /// becomes the range of both.
  void merge(const WarningKind& other);
  /// The words, each number as its value when it did not vary, or as "LOW
  /// to HIGH": those of `of` for a warning alone.
  std::string words() const;

 private:
  struct Number {
    double low = 0, high = 0;
    std::string lowText, highText;
  };
  std::string pattern_;  // the words, each number as kSlot
  std::vector<Number> numbers_;
};

}  // namespace dualreflex
