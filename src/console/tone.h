#pragma once
#include <cstdint>

namespace dualreflex {

/// One tone: a pitch as a divisor of the PC timer clock, and a duration and a
/// silent gap counted in player ticks of 2048 timer-clock periods.
struct Tone {
  std::uint16_t divisor;
  std::uint16_t durationTicks;
  std::uint16_t gapTicks;

  static constexpr double kTimerClockHz = 1193182.0;
  static constexpr double kTickSeconds = 2048.0 / kTimerClockHz;

  double frequencyHz() const { return kTimerClockHz / divisor; }
  double durationSeconds() const { return durationTicks * kTickSeconds; }
  double gapSeconds() const { return gapTicks * kTickSeconds; }
};

/// The beep: 799.7 Hz for 0.247 s, no gap.
inline constexpr Tone kBeepTone{1492, 144, 0};

}  // namespace dualreflex
