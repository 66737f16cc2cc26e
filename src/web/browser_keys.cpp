#include "web/browser_keys.h"

#include <array>
#include <utility>

#include "base/codes.h"
#include "base/utf8.h"

namespace dualreflex {

namespace {

constexpr KeyPress kNoCharacter{code::kNone, scan::kNone};
// Ctrl with these letters is the browser's: copy, find, address bar, new
// window, open, print, quit, reload, save, new tab, paste, close.
constexpr std::string_view kBrowserLetters = "cflnopqrstvw";
constexpr unsigned kCtrlOrAlt = modifier::kCtrl | modifier::kAlt;

// The keys without a character, by their KeyboardEvent.key names.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 10> kCursorKeys{{
    {"ArrowUp", scan::kUp},
    {"ArrowDown", scan::kDown},
    {"ArrowLeft", scan::kLeft},
    {"ArrowRight", scan::kRight},
    {"Home", scan::kHome},
    {"End", scan::kEnd},
    {"PageUp", scan::kPageUp},
    {"PageDown", scan::kPageDown},
    {"Insert", scan::kInsert},
    {"Delete", scan::kDelete},
}};

BrowserKey taken(std::optional<KeyPress> key) { return {true, key}; }

// The characters of a UTF-8 text; a bad sequence is skipped.
std::vector<char32_t> characters(std::string_view utf8) {
  std::vector<char32_t> out;
  Utf8Decoder decoder;
  for (const char byte : utf8) {
    Utf8Step step = decoder.feed(static_cast<std::uint8_t>(byte));
    if (step == Utf8Step::cutShort) step = decoder.feed(static_cast<std::uint8_t>(byte));
    if (step == Utf8Step::complete) out.push_back(decoder.character());
  }
  return out;
}

// A named key: Enter, the editing keys and the cursor keys.
BrowserKey namedKey(std::string_view key, unsigned modifiers) {
  const bool alt = modifiers & modifier::kAlt;
  const auto plain = [alt](KeyPress k) { return taken(alt ? kNoCharacter : k); };
  if (key == "Enter") return plain({code::kCarriageReturn, scan::kEnter});
  if (key == "Backspace") return plain({code::kBackspace, scan::kBackspace});
  if (key == "Escape") return plain({code::kEscape, scan::kEscape});
  if (key == "Tab") {
    if (modifiers & (modifier::kCtrl | modifier::kShift)) return {};  // tab and focus switching
    return plain({code::kTab, scan::kTab});
  }
  for (const auto& [name, scanCode] : kCursorKeys) {
    if (key != name) continue;
    if (modifiers & kCtrlOrAlt) return {};  // history, scrolling, tab switching
    return taken(modifiers & modifier::kShift ? kNoCharacter : KeyPress{code::kNone, scanCode});
  }
  return {};  // function keys, modifier keys alone, and keys the program has no use for
}

// Ctrl with a character: a control code, or the browser's shortcut.
BrowserKey controlKey(char32_t c, unsigned modifiers) {
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  if (c >= 'a' && c <= 'z') {
    if (modifiers & modifier::kShift ||
        kBrowserLetters.find(static_cast<char>(c)) != std::string_view::npos)
      return {};
    return taken(keyOfCharacter(c & 0x1F));
  }
  switch (c) {
    case '[': return taken(KeyPress{code::kEscape, scan::kEscape});
    case '\\':
    case ']':
    case '^':
    case '_': return taken(keyOfCharacter(c & 0x1F));
    case '@':
    case ' ': return taken(kNoCharacter);  // the NUL that a terminal sends
    default: return {};                    // zoom, tab numbers and the like
  }
}

}  // namespace

BrowserKey keyOfBrowserKey(std::string_view key, unsigned modifiers) {
  if (modifiers & modifier::kMeta) return {};
  const std::vector<char32_t> cs = characters(key);
  if (cs.size() != 1) return namedKey(key, modifiers);
  const char32_t c = cs[0];
  switch (modifiers & kCtrlOrAlt) {
    case modifier::kCtrl: return controlKey(c, modifiers);
    case modifier::kAlt: return taken(kNoCharacter);
    default: return taken(keyOfCharacter(c));  // none, or AltGr: the character typed
  }
}

std::vector<KeyPress> keysOfText(std::string_view utf8) {
  std::vector<KeyPress> keys;
  const std::vector<char32_t> cs = characters(utf8);
  for (std::size_t i = 0; i < cs.size(); ++i) {
    if (cs[i] == U'\r' || cs[i] == U'\n') {
      keys.push_back({code::kCarriageReturn, scan::kEnter});
      if (cs[i] == U'\r' && i + 1 < cs.size() && cs[i + 1] == U'\n') ++i;
      continue;
    }
    if (const auto key = keyOfCharacter(cs[i])) keys.push_back(*key);
  }
  return keys;
}

}  // namespace dualreflex
