#pragma once
// The physical constants and the units of measure, each written once: the
// air of the speed of sound and of the vent constant, the inch and the cubic
// foot, and the circle's and the octave's constants. Each is the nearest
// double to its decimal (pinned below bit for bit: the design's extended
// arithmetic widens them exactly, and its results are defined by them), or
// a 16-bit integer where the design holds it as one.
#include <cstdint>

#include "base/bit_cast.h"

namespace dualreflex::physical {

// The mathematical constants.
inline constexpr double kPi = 3.14159265358979323846264338327950288;
inline constexpr double kTwoPi = 6.28318530717958647692528676655900577;
inline constexpr double kLn2 = 0.693147180559945309417232121458176568;

// The air: the speed of sound at 0 degrees Celsius, 0 degrees Celsius in
// kelvin, the pressure at sea level and the gas constant of dry air.
inline constexpr double kSoundAtZeroCelsius = 331.3;  // m/s
inline constexpr double kZeroCelsius = 273.15;        // K
inline constexpr double kSeaLevelPressure = 101325;   // Pa
inline constexpr double kAirGasConstant = 287.05;     // J/(kg K)

// The units of the two unit systems in SI, and within each.
inline constexpr double kMetresPerInch = 0.0254;
inline constexpr double kSquareMetresPerSquareInch = kMetresPerInch * kMetresPerInch;  // 0.00064516
inline constexpr double kCubicMetresPerCubicFoot = 0.028316846592;                     // 0.3048^3
inline constexpr std::int16_t kCubicInchesPerCubicFoot = 1728;
inline constexpr std::int16_t kCentimetresPerMetre = 100;
inline constexpr std::int16_t kCubicCentimetresPerLitre = 1000;

static_assert(bitCast<std::uint64_t>(kPi) == 0x400921FB54442D18);
static_assert(bitCast<std::uint64_t>(kTwoPi) == 0x401921FB54442D18);
static_assert(bitCast<std::uint64_t>(kLn2) == 0x3FE62E42FEFA39EF);
static_assert(bitCast<std::uint64_t>(kSoundAtZeroCelsius) == 0x4074B4CCCCCCCCCD);
static_assert(bitCast<std::uint64_t>(kZeroCelsius) == 0x4071126666666666);
static_assert(bitCast<std::uint64_t>(kSeaLevelPressure) == 0x40F8BCD000000000);
static_assert(bitCast<std::uint64_t>(kAirGasConstant) == 0x4071F0CCCCCCCCCD);
static_assert(bitCast<std::uint64_t>(kMetresPerInch) == 0x3F9A027525460AA6);
static_assert(kSquareMetresPerSquareInch == 0.00064516);
static_assert(bitCast<std::uint64_t>(kCubicMetresPerCubicFoot) == 0x3F9CFF17682769AD);

}  // namespace dualreflex::physical
