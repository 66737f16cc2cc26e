#include "console/line_input.h"

#include <new>

#include "base/codes.h"
#include "base/run_error.h"

namespace dualreflex {

namespace {

bool isEraseKey(const KeyPress& key) {
  return key.code == code::kBackspace || (key.code == code::kNone && key.scan == scan::kLeft);
}

}  // namespace

float LineInput::inputNumber(std::string_view prompt, std::uint16_t position) {
  const auto value = storeSingle(parseNumericField(keepLine(prompt, position)));
  if (!value) raiseRunError(error::kOverflow, position);
  return *value;
}

// Never inlined: the web page's module lets only the functions that it names
// catch (src/web/web.cmake).
[[gnu::noinline]] Text LineInput::inputText(std::string_view prompt, std::uint16_t position) {
  const InputLine line = keepLine(prompt, position);
  try {
    return takeTextField(line);
  } catch (const std::bad_alloc&) {
    raiseRunError(error::kOutOfStringSpace, position);
  }
}

// Never inlined: the web page's module lets only the functions that it names
// catch (src/web/web.cmake).
[[gnu::noinline]] InputLine LineInput::keepLine(std::string_view prompt, std::uint16_t position) {
  try {
    return readInputLine(prompt);
  } catch (const std::bad_alloc&) {
    raiseRunError(error::kOutOfStringSpace, position);
  }
}

// Never inlined into keepLine, whose every call goes through JavaScript in
// the web page (it catches: src/web/web.cmake).
[[gnu::noinline]] InputLine LineInput::readInputLine(std::string_view prompt) {
  screen_.writeText(prompt);
  screen_.writeText("? ");
  InputLine line;
  line.reserve(kMaxInputLine);  // typing never needs room of its own
  screen_.invertCursorCell();
  for (;;) {
    screen_.updateDisplay();  // every key typed so far is on the screen
    const std::optional<KeyPress> next = keyboard_.nextKey();
    if (!next) throw InputEnded{};
    const KeyPress key = *next;
    if (key.code == code::kCarriageReturn) break;
    if (isEraseKey(key) || key.code == code::kEscape) {
      if (line.empty()) continue;
      screen_.invertCursorCell();  // removes the cursor
      if (isEraseKey(key)) {
        eraseLast(line);
      } else {
        while (!line.empty()) eraseLast(line);
      }
      screen_.invertCursorCell();
      continue;
    }
    if (line.size() >= kMaxInputLine) continue;
    // The echo replaces the cursor's cell when it draws; a code that only
    // moves the write position leaves the old cell inverted.
    line.push_back(static_cast<char>(key.code));
    screen_.writeText(std::string_view(&line.back(), 1));
    screen_.invertCursorCell();
  }
  screen_.invertCursorCell();  // removes the cursor
  screen_.endLine();
  return line;
}

void LineInput::eraseLast(InputLine& line) {
  line.pop_back();
  static constexpr char kStepBackAndBlank[] = {code::kCursorLeft, code::kBlank, code::kCursorLeft};
  screen_.writeText(std::string_view(kStepBackAndBlank, sizeof kStepBackAndBlank));
}

}  // namespace dualreflex
