#pragma once
#include <cstdint>
#include <string_view>

#include "base/fields.h"
#include "base/text.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace dualreflex {

/// Thrown by the line editor when the keyboard can deliver no more keys; the
/// program flow ends in order on it.
struct InputEnded {};

/// Prompted line input: writes a prompt and "? ", lets the user type and edit
/// one line, ends the screen line on Enter and returns the line's first field.
class LineInput {
 public:
  LineInput(Screen& screen, Keyboard& keyboard) : screen_(screen), keyboard_(keyboard) {}

  /// The first field as a single value. Run-time error 6 at `position` when it
  /// rounds beyond the single range.
  float inputNumber(std::string_view prompt, std::uint16_t position);
  /// The first field as a text. Run-time error 14 at `position` when there is
  /// no room to keep it.
  Text inputText(std::string_view prompt, std::uint16_t position);
  /// The prompt, the edited line and the line end. InputEnded when the
  /// keyboard has no more keys.
  InputLine readInputLine(std::string_view prompt);

 private:
  /// readInputLine; run-time error 14 at `position` when the line cannot be kept.
  InputLine keepLine(std::string_view prompt, std::uint16_t position);
  void eraseLast(InputLine& line);

  Screen& screen_;
  Keyboard& keyboard_;
};

}  // namespace dualreflex
