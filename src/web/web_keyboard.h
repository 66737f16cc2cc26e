#pragma once
#include "console/keyboard.h"

namespace dualreflex {

/// The keys that the page hands over (browser keys, pastes and the text of an
/// on-screen keyboard), decoded by the rules of browser_keys.h. Waiting for a
/// key lets the browser run. The keys of one page go to the keyboard made
/// last; a new one starts with none waiting.
class WebKeyboard : public Keyboard {
 public:
  WebKeyboard();
  /// Never empty: the page can always deliver more keys.
  std::optional<KeyPress> nextKey() override;
};

}  // namespace dualreflex

extern "C" {
/// A key event of the page: KeyboardEvent.key in UTF-8 and the modifier bits
/// of browser_keys.h. Returns 1 when the program takes the key (the page then
/// keeps the browser from acting on it), 0 when it is the browser's.
int dualreflex_key(const char* key, unsigned modifiers);
/// A text pasted or typed on an on-screen keyboard, in UTF-8.
void dualreflex_text(const char* text);
}
