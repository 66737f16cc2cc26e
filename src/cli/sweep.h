#pragma once
// Sweeps of the command line: a quantity given as START:STOP:STEP stands for
// one design per value, each value made as decimal text and then read as if
// it had been typed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/failure.h"
#include "cli/limits.h"

namespace dualreflex {

/// The values of one quantity: a sweep, or the one value as typed.
class SweepAxis {
 public:
  /// `text` as typed: START:STOP:STEP when it holds a colon, otherwise the
  /// one value unchanged. START, STOP and STEP are decimal numbers (an
  /// exponent E or D allowed); the values run from START by STEP up to STOP,
  /// STOP included when a step lands on it exactly. START and every value
  /// take at most 18 digits; STOP and STEP only bound the values and may
  /// take up to 4000 digits and an exponent up to 4000 (a STEP beyond STOP
  /// gives the one value START).
  /// A usage error (the words without the option's name) when the sweep is
  /// not one.
  static Result<SweepAxis> parse(std::string_view text);

  bool swept() const { return swept_; }
  std::uint64_t count() const { return count_; }
  /// The text of value i: the fewest digits that write START + i x STEP
  /// exactly, in fixed form when it takes at most 18 digits.
  std::string valueText(std::uint64_t i) const;

 private:
  bool swept_ = false;
  std::string fixed_;  // the value as typed, when not swept
  __int128 start_ = 0, step_ = 0;
  int exponent_ = 0;  // the values are (start_ + i step_) x 10^exponent_
  std::uint64_t count_ = 1;
};

/// The designs of several axes, in the order of the axes with the last one
/// turning fastest; a usage error beyond kMostDesigns.
Result<std::uint64_t> sweepSize(const std::vector<const SweepAxis*>& axes);

}  // namespace dualreflex
