#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "calculator/design.h"
#include "cli/build_output.h"
#include "cli/driver_parameters.h"
#include "cli/failure.h"
#include "cli/quantities.h"
#include "cli/simulation.h"
#include "cli/value.h"

namespace dualreflex {

/// A system name, as typed and as the screen's codes.
struct Name {
  std::string utf8;
  Text codes;
};

/// The codes of a typed name; a usage error that says why it cannot be one.
Result<Name> readName(std::string_view utf8);

/// A slot as typed, WxH (or WXH): its W and H texts; empty when it is no
/// such pair (no x, or nothing before or after it).
struct SlotText {
  std::string_view W, H;
};
std::optional<SlotText> splitSlot(std::string_view text);

/// One design as the command line, a batch row or a sweep gives it.
struct DesignRequest {
  Name name;
  UnitSystem units = UnitSystem::metric;
  Value VB, F1, D;
  std::optional<Value> W, H;  // a slot of W by H in place of the round port D
  DriverTexts driver;         // a batch row's driver parameters, over the run's
};

/// The builder's choices that hold for every design of a run, as typed;
/// empty when not given (the dialogue's rule then holds).
struct PortSettings {
  std::optional<Value> K;  // --end-correction, in port diameters
  std::optional<Value> T;  // --temperature, in degrees Celsius
};

/// A computed design and what it was computed with.
struct ComputedDesign {
  DesignRecord record;
  UnitSystem units = UnitSystem::metric;
  std::string name;           // UTF-8, as typed
  std::optional<float> K;     // the end correction, when given
  std::optional<float> T, c;  // the temperature, when given, and its speed of sound
  std::optional<float> W, H;  // a slot; its equivalent diameter DEQ is the record's D
  /// What a builder should know of this design: a port that cannot be
  /// built, a value below zero, a driver pushed past its limits.
  std::vector<std::string> warnings;
  int number = 0;                        // its place in the run, from 1
  std::optional<Simulation> simulation;  // with a driver
  std::optional<BuiltBox> build;         // with --build: the box to cut, or why there is none
};

/// The design of `request`, with the dialogue's arithmetic, each step as
/// soon as its value is there; the vent length with `settings`. A failed
/// design for a value that is not a number (named as `naming` says the
/// values were given), or run-time error 6 or 11 where the dialogue would
/// stop.
Result<ComputedDesign> computeRequest(const DesignRequest& request, const PortSettings& settings,
                                      Naming naming);

/// The value of an end correction as typed: a number, or "free", "mixed"
/// or "flanged" as the text of its number.
Value readEndCorrection(const std::string& text);

}  // namespace dualreflex
