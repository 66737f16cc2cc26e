#pragma once
// The driver's Thiele-Small parameters as the command line names them: one
// table that the options, the driver file, the batch columns and the
// messages read. The readers of their values are in driver_input.h.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/physical.h"

namespace dualreflex {

enum class DriverParameter { Fs, Qes, Qms, Qts, Vas, Re, Le, Sd, Xmax, Pe };
inline constexpr int kDriverParameterCount = 10;

/// A unit that a value may carry, and its size in SI units.
struct UnitSuffix {
  const char* suffix;  // matched in any case
  double SI;
};

struct DriverParameterRow {
  const char* name;   // the option without "--", the file's and the batch's name, lower case
  const char* label;  // "Fs", as the messages and outputs name it
  const char* unit;   // the datasheet unit of a bare number ("Hz", "L")
  double SI;          // the size of that unit in SI units
  const char* help;   // for --help
  std::array<UnitSuffix, 4> suffixes;  // the units a value may carry; empty names end the list
};

inline constexpr DriverParameterRow kDriverParameters[kDriverParameterCount] = {
    {"fs", "Fs", "Hz", 1, "the driver's resonance frequency in hertz", {{{"hz", 1}}}},
    {"qes", "Qes", "", 1, "the driver's electrical Q", {}},
    {"qms", "Qms", "", 1, "the driver's mechanical Q", {}},
    {"qts", "Qts", "", 1, "the driver's total Q (with Qes or Qms)", {}},
    {"vas",
     "Vas",
     "L",
     1e-3,
     "the driver's equivalent volume in litres (or 3.35ft3)",
     {{{"l", 1e-3},
       {"ft3", physical::kCubicMetresPerCubicFoot},
       {"cuft", physical::kCubicMetresPerCubicFoot},
       {"m3", 1}}}},
    {"re", "Re", "ohm", 1, "the voice coil's DC resistance in ohms", {{{"ohm", 1}}}},
    {"le",
     "Le",
     "mH",
     1e-3,
     "the voice coil's inductance in millihenries (default 0)",
     {{{"mh", 1e-3}, {"uh", 1e-6}, {"h", 1}}}},
    {"sd",
     "Sd",
     "cm2",
     1e-4,
     "the cone's area in square centimetres (or 51in2)",
     {{{"cm2", 1e-4}, {"in2", physical::kSquareMetresPerSquareInch}, {"m2", 1}}}},
    {"xmax",
     "Xmax",
     "mm",
     1e-3,
     "the cone's linear excursion, one way, in mm (or 0.3in)",
     {{{"mm", 1e-3}, {"cm", 1e-2}, {"in", physical::kMetresPerInch}, {"m", 1}}}},
    {"pe", "Pe", "W", 1, "the driver's rated power in watts: a limit of MAXSPL", {{{"w", 1}}}},
};

inline const DriverParameterRow& rowOf(DriverParameter p) {
  return kDriverParameters[static_cast<int>(p)];
}

/// The parameters as typed, by DriverParameter; empty where not given.
using DriverTexts = std::array<std::optional<std::string>, kDriverParameterCount>;

/// The parameter a name stands for ("fs", "Fs", "VAS"); empty for none.
std::optional<DriverParameter> driverParameterNamed(std::string_view name);

}  // namespace dualreflex
