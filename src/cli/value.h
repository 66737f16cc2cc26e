#pragma once
// A value of a design as typed (an option, a batch field, a sweep's step),
// read with the dialogue's number reader.
#include <optional>
#include <string>

#include "base/extended.h"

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

/// The words for a value that is not a number, given for `what`.
std::string notANumber(const std::string& what, const std::string& text);

}  // namespace dualreflex
