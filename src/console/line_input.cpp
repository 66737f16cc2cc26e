#include "console/line_input.h"

#include <new>

#include "console/run_error.h"

namespace dualreflex {

float LineInput::inputNumber(std::string_view prompt, std::uint16_t position) {
  const auto value = storeSingle(parseNumericField(readInputLine(prompt)));
  if (!value) raiseRunError(error::kOverflow, position);
  return *value;
}

Text LineInput::inputText(std::string_view prompt, std::uint16_t position) {
  const InputLine line = readInputLine(prompt);
  try {
    return takeTextField(line);
  } catch (const std::bad_alloc&) {
    raiseRunError(error::kOutOfStringSpace, position);
  }
}

InputLine LineInput::readInputLine(std::string_view prompt) {
  screen_.writeText(prompt);
  screen_.writeText("? ");
  InputLine line;
  screen_.setCursorMark(true);
  for (;;) {
    const KeyPress key = keyboard_.nextKey();
    if (key.code == key::kEnter) break;
    const bool erase = key.code == key::kBackspace || (key.code == 0 && key.scan == key::kLeftScan);
    if (erase || key.code == key::kEscape) {
      if (line.empty()) continue;
      screen_.setCursorMark(false);
      if (erase) {
        eraseLast(line);
      } else {
        while (!line.empty()) eraseLast(line);
      }
      screen_.setCursorMark(true);
      continue;
    }
    if (line.size() >= kMaxInputLine) continue;
    line.push_back(static_cast<char>(key.code));
    screen_.writeText(std::string_view(&line.back(), 1));
    screen_.setCursorMark(true);
  }
  screen_.setCursorMark(false);
  screen_.endLine();
  return line;
}

void LineInput::eraseLast(InputLine& line) {
  line.pop_back();
  screen_.writeText("\x1d \x1d");
}

}  // namespace dualreflex
