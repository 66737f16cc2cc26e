#pragma once
// The options that say how the simulation takes the box: a high-pass on the
// drive (--highpass F[:ORDER]), the chambers' absorption (--qa Q) and the
// free box (--share S, --tune FP1,FP2,FP3), read into the run's choices.
#include <array>
#include <optional>

#include "acoustics/box.h"
#include "cli/failure.h"

namespace dualreflex {

struct Options;

/// The box's choices of a run, the same for every design.
struct BoxSettings {
  acoustics::Highpass highpass;               // order 0: none
  double Qa = acoustics::kLossless;           // no fill
  std::optional<double> share;                // --share
  std::optional<std::array<double, 3>> tune;  // --tune, Hz
  /// Whether the box is the free one (--share or --tune given).
  bool freeBox() const { return share.has_value() || tune.has_value(); }
};

/// Reads --highpass, --qa, --share and --tune; a usage error naming the
/// option when one is not a value it can be.
Result<BoxSettings> readBoxSettings(const Options& options);

/// The design's box of VB and F1 (its share and tunings) with the free
/// box's choices over it.
acoustics::BoxDesign withFreeChoices(acoustics::BoxDesign box, const BoxSettings& settings);

}  // namespace dualreflex
