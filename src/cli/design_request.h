#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "base/extended.h"
#include "base/text.h"
#include "calculator/design.h"

namespace dualreflex {

/// A value as typed, read once with the dialogue's number reader.
struct Value {
  std::string text;
  std::optional<Extended> number;  // empty when the text is not a number as a whole
  /// A number past the reader's limits (more than 18 digits, say): 0, as the
  /// dialogue reads it.
  bool beyondLimits = false;

  static Value read(std::string text);
};

/// A system name, as typed and as the screen's codes.
struct Name {
  std::string utf8;
  Text codes;
};

/// The codes of a typed name, or the words that say why it cannot be one.
std::optional<Name> readName(std::string_view utf8, std::string& problem);

/// One design as the command line or a batch row gives it.
struct DesignRequest {
  Name name;
  UnitSystem units = UnitSystem::metric;
  Value VB, F1, D;
};

/// A value that is not a number as a whole: what it was given for, and the text.
struct BadValue {
  std::string what;
  std::string text;
};

/// The design of `request`, with the dialogue's arithmetic, each step as
/// soon as its value is there. Throws BadValue for a value that is not a
/// number (`names` say what each was given as: "--vb" or "VB"), RunError 6
/// or 11 as the dialogue would stop.
DesignRecord computeRequest(const DesignRequest& request, const char* const names[3]);

}  // namespace dualreflex
