#pragma once
#include "console/tone.h"

namespace dualreflex {

/// Sounds tones. Abstract so the tone player can run headless in tests; the
/// real implementation is AlsaSpeaker.
class Speaker {
 public:
  virtual ~Speaker() = default;
  /// Sounds `tone` for its duration, then stays silent for its gap; returns
  /// when both have passed. Called from the tone player's thread only.
  virtual void sound(const Tone& tone) = 0;
};

}  // namespace dualreflex
