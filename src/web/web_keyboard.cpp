#include "web/web_keyboard.h"

#include <emscripten.h>

#include <cstddef>
#include <vector>

#include "web/browser_keys.h"
#include "web/page.h"

namespace dualreflex {

namespace {
// The keys that the page has handed in and the program has not yet read: a
// text pasted at once may be long, so the read ones are dropped only when
// all are read.
struct WaitingKeys {
  std::vector<KeyPress> keys;
  std::size_t next = 0;
};
WaitingKeys& waitingKeys() {
  static WaitingKeys waiting;
  return waiting;
}
}  // namespace

WebKeyboard::WebKeyboard() { waitingKeys() = {}; }

std::optional<KeyPress> WebKeyboard::nextKey() {
  WaitingKeys& waiting = waitingKeys();
  while (waiting.next == waiting.keys.size()) page::waitForKeys();
  const KeyPress key = waiting.keys[waiting.next++];
  if (waiting.next == waiting.keys.size()) waiting = {};
  return key;
}

}  // namespace dualreflex

extern "C" {

EMSCRIPTEN_KEEPALIVE int dualreflex_key(const char* key, unsigned modifiers) {
  using namespace dualreflex;
  const BrowserKey browserKey = keyOfBrowserKey(key, modifiers);
  if (browserKey.key) {
    waitingKeys().keys.push_back(*browserKey.key);
    page::keysArrived();
  }
  return browserKey.taken ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void dualreflex_text(const char* text) {
  using namespace dualreflex;
  const std::vector<KeyPress> keys = keysOfText(text);
  if (keys.empty()) return;
  std::vector<KeyPress>& waiting = waitingKeys().keys;
  waiting.insert(waiting.end(), keys.begin(), keys.end());
  page::keysArrived();
}
}
