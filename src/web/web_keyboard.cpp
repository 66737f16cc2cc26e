#include "web/web_keyboard.h"

#include <emscripten.h>

#include <deque>

#include "web/browser_keys.h"
#include "web/page.h"

namespace dualreflex {

namespace {
std::deque<KeyPress>& waitingKeys() {
  static std::deque<KeyPress> keys;
  return keys;
}
}  // namespace

WebKeyboard::WebKeyboard() { waitingKeys().clear(); }

std::optional<KeyPress> WebKeyboard::nextKey() {
  std::deque<KeyPress>& keys = waitingKeys();
  while (keys.empty()) page::waitForKeys();
  const KeyPress key = keys.front();
  keys.pop_front();
  return key;
}

}  // namespace dualreflex

extern "C" {

EMSCRIPTEN_KEEPALIVE int dualreflex_key(const char* key, unsigned modifiers) {
  using namespace dualreflex;
  const BrowserKey browserKey = keyOfBrowserKey(key, modifiers);
  if (browserKey.key) {
    waitingKeys().push_back(*browserKey.key);
    page::keysArrived();
  }
  return browserKey.taken ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void dualreflex_text(const char* text) {
  using namespace dualreflex;
  const std::vector<KeyPress> keys = keysOfText(text);
  if (keys.empty()) return;
  waitingKeys().insert(waitingKeys().end(), keys.begin(), keys.end());
  page::keysArrived();
}

}
