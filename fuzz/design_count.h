#pragma once
// How many designs a parsed command line asks for, so that a harness runs
// only the few.
#include <optional>
#include <string>

#include "cli/options.h"
#include "cli/sweep.h"

namespace dualreflex::fuzz {

/// The designs of one quantity as typed: 1 unless it is a sweep (as a double:
/// the product of five may pass any integer).
inline double designsOf(const std::optional<std::string>& text) {
  if (!text) return 1;
  const auto axis = SweepAxis::parse(*text);
  return axis ? static_cast<double>(axis->count()) : 1;
}

inline double designsOf(const Options& o) {
  double designs = designsOf(o.VB) * designsOf(o.F1) * designsOf(o.D);
  if (o.slot) {
    const std::size_t x = o.slot->find_first_of("xX");
    designs *= designsOf(o.slot->substr(0, x));
    if (x != std::string::npos) designs *= designsOf(o.slot->substr(x + 1));
  }
  return designs;
}

}  // namespace dualreflex::fuzz
