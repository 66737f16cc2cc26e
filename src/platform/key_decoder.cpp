#include "platform/key_decoder.h"

#include <algorithm>
#include <charconv>

#include "base/codes.h"
#include "base/utf8.h"

namespace dualreflex {

namespace {

constexpr KeyPress kNoCharacter{code::kNone, scan::kNone};
constexpr std::uint8_t kCsiIntroducer = '[';
constexpr std::uint8_t kSs3Introducer = 'O';
// Longer parameter lists are no key of any terminal; they are kept short.
constexpr std::size_t kMostParameters = 16;

KeyPress namedKey(std::uint8_t scanCode) { return {code::kNone, scanCode}; }

// The keys of "CSI n ~", by n.
KeyPress tildeKey(int n) {
  switch (n) {
    case 1:
    case 7: return namedKey(scan::kHome);
    case 2: return namedKey(scan::kInsert);
    case 3: return namedKey(scan::kDelete);
    case 4:
    case 8: return namedKey(scan::kEnd);
    case 5: return namedKey(scan::kPageUp);
    case 6: return namedKey(scan::kPageDown);
    case 23: return namedKey(scan::kF11);
    case 24: return namedKey(scan::kF12);
    default: break;
  }
  if (n >= 11 && n <= 15) return namedKey(static_cast<std::uint8_t>(scan::kF1 + n - 11));
  if (n >= 17 && n <= 21) return namedKey(static_cast<std::uint8_t>(scan::kF1 + 5 + n - 17));
  return kNoCharacter;
}

// The keys whose CSI and SS3 forms end in the same letter.
std::optional<KeyPress> letterKey(std::uint8_t final) {
  switch (final) {
    case 'A': return namedKey(scan::kUp);
    case 'B': return namedKey(scan::kDown);
    case 'C': return namedKey(scan::kRight);
    case 'D': return namedKey(scan::kLeft);
    case 'H': return namedKey(scan::kHome);
    case 'F': return namedKey(scan::kEnd);
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return namedKey(static_cast<std::uint8_t>(scan::kF1 + final - 'P'));
    default: return std::nullopt;
  }
}

// The key of "CSI parameters final", from its first kMostParameters
// parameter bytes and whether it had intermediate bytes.
KeyPress csiKey(std::string_view parameters, bool intermediates, std::uint8_t final) {
  // A modifier (";2" and up) or anything unusual makes it a key without a
  // character and without a scan code that the editor knows.
  const bool plain =
      !intermediates && parameters.find_first_not_of("0123456789") == std::string::npos;
  if (!plain) return kNoCharacter;
  if (final == '~') {
    int n = 0;
    std::from_chars(parameters.data(), parameters.data() + parameters.size(), n);
    return tildeKey(n);
  }
  if (final == 'Z') return namedKey(scan::kTab);  // Shift+Tab
  return letterKey(final).value_or(kNoCharacter);
}

// The key of "SS3 final".
KeyPress ss3Key(std::uint8_t final) {
  if (const auto key = letterKey(final)) return *key;
  // The numeric keypad in application mode.
  static constexpr std::string_view kKeypad = "pqrstuvwxynkmjolX";
  static constexpr std::string_view kKeypadCharacters = "0123456789.+-*/,=";
  if (final == 'M') return {code::kCarriageReturn, scan::kEnter};
  if (const auto at = kKeypad.find(static_cast<char>(final)); at != std::string_view::npos)
    return {static_cast<std::uint8_t>(kKeypadCharacters[at]), scan::kNone};
  return kNoCharacter;
}

bool isFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool isParameter(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool isIntermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }

std::uint8_t byteAt(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

// A key of `length` bytes; after an Escape of Alt, whatever the key, one of code 0.
KeyParse complete(std::size_t length, std::optional<KeyPress> key, bool alt) {
  KeyParse parse;
  parse.status = KeyParse::Status::complete;
  parse.length = length;
  parse.key = alt ? std::optional<KeyPress>(kNoCharacter) : key;
  return parse;
}

KeyParse partial(bool inCharacter = false, bool lastAddsNothing = false) {
  KeyParse parse;
  parse.status = KeyParse::Status::partial;
  parse.inCharacter = inCharacter;
  parse.lastAddsNothing = lastAddsNothing;
  return parse;
}

// The PC keys of terminfo's key capabilities, as xterm's strings for them
// decode under the rules above.
struct NamedCapability {
  std::string_view name;
  KeyPress key;
};
constexpr NamedCapability kCapabilityKeys[] = {
    {"kcuu1", {code::kNone, scan::kUp}},
    {"kcud1", {code::kNone, scan::kDown}},
    {"kcub1", {code::kNone, scan::kLeft}},
    {"kcuf1", {code::kNone, scan::kRight}},
    {"khome", {code::kNone, scan::kHome}},
    {"kend", {code::kNone, scan::kEnd}},
    {"kich1", {code::kNone, scan::kInsert}},
    {"kdch1", {code::kNone, scan::kDelete}},
    {"kpp", {code::kNone, scan::kPageUp}},
    {"knp", {code::kNone, scan::kPageDown}},
    {"kcbt", {code::kNone, scan::kTab}},  // Shift+Tab
    {"kbs", {code::kBackspace, scan::kBackspace}},
    {"kent", {code::kCarriageReturn, scan::kEnter}},
    {"kf1", {code::kNone, scan::kF1}},
    {"kf2", {code::kNone, scan::kF1 + 1}},
    {"kf3", {code::kNone, scan::kF1 + 2}},
    {"kf4", {code::kNone, scan::kF1 + 3}},
    {"kf5", {code::kNone, scan::kF1 + 4}},
    {"kf6", {code::kNone, scan::kF1 + 5}},
    {"kf7", {code::kNone, scan::kF1 + 6}},
    {"kf8", {code::kNone, scan::kF1 + 7}},
    {"kf9", {code::kNone, scan::kF1 + 8}},
    {"kf10", {code::kNone, scan::kF1 + 9}},
    {"kf11", {code::kNone, scan::kF11}},
    {"kf12", {code::kNone, scan::kF12}},
    // The numeric keypad's strings (xterm's in application mode): its
    // characters.
    {"ka1", {'7', scan::kNone}},
    {"ka2", {'8', scan::kNone}},
    {"ka3", {'9', scan::kNone}},
    {"kb1", {'4', scan::kNone}},
    {"kb2", {'5', scan::kNone}},
    {"kb3", {'6', scan::kNone}},
    {"kc1", {'1', scan::kNone}},
    {"kc2", {'2', scan::kNone}},
    {"kc3", {'3', scan::kNone}},
    {"kpZRO", {'0', scan::kNone}},
    {"kpDOT", {'.', scan::kNone}},
    {"kpADD", {'+', scan::kNone}},
    {"kpSUB", {'-', scan::kNone}},
    {"kpMUL", {'*', scan::kNone}},
    {"kpDIV", {'/', scan::kNone}},
    {"kpCMA", {',', scan::kNone}},
};

// What the rules alone make of `bytes` followed by a pause: its key when
// that is one key, else code 0.
KeyPress decodedAlone(const std::string& bytes) {
  KeyDecoder decoder(true);
  for (const char c : bytes) decoder.feed(static_cast<std::uint8_t>(c));
  decoder.expire();
  const auto first = decoder.take();
  if (!first || decoder.take()) return kNoCharacter;
  return *first;
}

}  // namespace

std::optional<KeyPress> keyOfCapability(std::string_view name) {
  for (const NamedCapability& capability : kCapabilityKeys)
    if (capability.name == name) return capability.key;
  return std::nullopt;
}

KeyTable learnedKeys(const std::vector<std::pair<std::string, std::string>>& capabilities) {
  KeyTable named;
  KeyTable others;
  for (const auto& [name, bytes] : capabilities) {
    if (name == "kmous" || bytes.size() < 2 || bytes[0] != code::kEscape) continue;
    if (const auto key = keyOfCapability(name)) {
      named.push_back({bytes, *key});
    } else {
      others.push_back({bytes, decodedAlone(bytes)});
    }
  }
  named.insert(named.end(), others.begin(), others.end());
  return named;
}

// What the terminal's own strings make of the bytes from the Escape at `at`.
struct KeyParser::TableMatch {
  enum class Kind { key, partial, none } kind = Kind::none;
  std::size_t length = 0;  // key: its bytes from `at`
  KeyPress key;
  // The last byte that the strings were held against: the one that went on
  // like none of them.
  std::size_t looked = 0;
};

KeyParser::KeyParser(bool utf8, KeyTable keys) : utf8_(utf8) {
  std::erase_if(keys, [](const KeyString& entry) {
    return entry.bytes.size() < 2 || entry.bytes[0] != code::kEscape;
  });
  // The first of equal strings stays.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const KeyString& a, const KeyString& b) { return a.bytes < b.bytes; });
  const auto end =
      std::unique(keys.begin(), keys.end(),
                  [](const KeyString& a, const KeyString& b) { return a.bytes == b.bytes; });
  keys.erase(end, keys.end());
  table_ = std::move(keys);
  for (const KeyString& entry : table_) longest_ = std::max(longest_, entry.bytes.size());
}

// A string that the bytes are all of and that no longer one goes on from is
// the key at once; the bytes that begin a string wait for the rest. Where
// the next byte goes on like no string, or the wait has passed, the longest
// string among the bytes is the key; without one, the rules read them.
KeyParser::TableMatch KeyParser::matchTable(std::string_view pending, std::size_t at,
                                            bool expired) const {
  TableMatch match;
  match.looked = at;
  if (table_.empty()) return match;
  std::size_t matched = 0;
  KeyPress matchedKey;
  // Every string begins with the Escape at `at`.
  for (std::size_t n = 2;; ++n) {
    if (at + n > pending.size()) {
      if (!expired) {
        match.kind = TableMatch::Kind::partial;
        return match;
      }
      break;
    }
    const std::string_view held = pending.substr(at, n);
    const auto found = std::lower_bound(table_.begin(), table_.end(), held,
                                        [](const KeyString& entry, std::string_view bytes) {
                                          return std::string_view(entry.bytes) < bytes;
                                        });
    if (found == table_.end() || !found->bytes.starts_with(held)) {
      match.looked = at + n - 1;
      break;
    }
    if (found->bytes.size() != n) continue;  // a string's start: its rest may follow
    const bool longer =
        std::next(found) != table_.end() && std::next(found)->bytes.starts_with(held);
    if (!longer) {
      match.kind = TableMatch::Kind::key;
      match.length = n;
      match.key = found->key;
      return match;
    }
    // The whole of one string and the start of a longer one: the next byte tells.
    matched = n;
    matchedKey = found->key;
  }
  if (matched > 0) {
    match.kind = TableMatch::Kind::key;
    match.length = matched;
    match.key = matchedKey;
  }
  return match;
}

KeyParse KeyParser::parse(std::string_view pending, bool expired) const {
  if (pending.empty()) return {};
  if (byteAt(pending, 0) != code::kEscape) return ground(pending, 0, false, expired);
  // Escapes in a row: each one after the first is Alt with the key that the
  // next begins, and that key is read from the last Escape on.
  bool alt = false;
  bool tableLooked = false;  // a string was held against the last byte
  for (std::size_t at = 0;; ++at) {
    const TableMatch match = matchTable(pending, at, expired);
    switch (match.kind) {
      case TableMatch::Kind::key: return complete(at + match.length, match.key, alt);
      case TableMatch::Kind::partial: {
        // All Escapes, more than the strings and Alt can tell apart: one
        // more is one more Alt, which changes nothing.
        const bool run =
            pending.find_first_not_of(static_cast<char>(code::kEscape)) == std::string_view::npos;
        return partial(false, run && pending.size() >= longest_ + 3);
      }
      case TableMatch::Kind::none: break;
    }
    tableLooked = tableLooked || match.looked + 1 == pending.size();
    if (at + 1 == pending.size()) {
      if (expired) return complete(at + 1, KeyPress{code::kEscape, scan::kEscape}, alt);
      return partial(false, pending.size() >= longest_ + 3);
    }
    const std::uint8_t next = byteAt(pending, at + 1);
    if (next == code::kEscape) {
      alt = true;  // Alt+Escape, or Alt with a key that is a sequence itself
      continue;
    }
    if (next == kCsiIntroducer) return csi(pending, at + 2, alt, expired, tableLooked);
    if (next == kSs3Introducer) return ss3(pending, at + 2, alt, expired);
    return ground(pending, at + 1, true, expired);
  }
}

// A character from `at`, the first byte of the key or the one after its Escape.
KeyParse KeyParser::ground(std::string_view pending, std::size_t at, bool alt, bool expired) const {
  const std::uint8_t lead = byteAt(pending, at);
  const auto character = [alt](std::size_t length, char32_t c) {
    const auto key = keyOfCharacter(c);
    // With Alt even a character without a code is a key, of code 0.
    return complete(length, key, alt);
  };
  if (lead < 0x80) return character(at + 1, lead);
  // A byte of a character set the program cannot read, a stray continuation
  // byte, or one that never leads.
  Utf8Decoder decoder;
  if (!utf8_ || decoder.feed(lead) != Utf8Step::pending) return complete(at + 1, kNoCharacter, alt);
  for (std::size_t i = at + 1; i < pending.size(); ++i) {
    switch (decoder.feed(byteAt(pending, i))) {
      case Utf8Step::pending: continue;
      case Utf8Step::complete: return character(i + 1, decoder.character());
      case Utf8Step::invalid:  // cannot happen inside a character; as cut short
      case Utf8Step::cutShort:
        return complete(i, kNoCharacter, alt);  // unfinished; the byte begins the next key
    }
  }
  if (expired) return complete(pending.size(), kNoCharacter, alt);
  return partial(true);
}

// The rest of "CSI parameters intermediates final" from `at`, after the '['.
KeyParse KeyParser::csi(std::string_view pending, std::size_t at, bool alt, bool expired,
                        bool tableLooked) const {
  // Longer parameter lists are no key of any terminal: only the first ones count.
  char parameters[kMostParameters];
  std::size_t kept = 0;
  bool intermediates = false;  // no key has any
  bool lastAddsNothing = false;
  for (std::size_t i = at; i < pending.size(); ++i) {
    const std::uint8_t byte = byteAt(pending, i);
    if (isParameter(byte)) {
      lastAddsNothing = kept == kMostParameters;
      if (kept < kMostParameters) parameters[kept++] = static_cast<char>(byte);
    } else if (isIntermediate(byte)) {
      lastAddsNothing = intermediates;
      intermediates = true;
    } else if (isFinal(byte)) {
      return complete(i + 1, csiKey({parameters, kept}, intermediates, byte), alt);
    } else {
      return complete(i, kNoCharacter, alt);  // a broken sequence; the byte begins the next key
    }
  }
  // Alt+[ or a sequence cut short.
  if (expired) return complete(pending.size(), kNoCharacter, alt);
  return partial(false, lastAddsNothing && !tableLooked);
}

// The rest of "SS3 final" from `at`, after the 'O'.
KeyParse KeyParser::ss3(std::string_view pending, std::size_t at, bool alt, bool expired) {
  if (at == pending.size()) {
    if (expired) return complete(at, kNoCharacter, alt);  // Alt+O
    return partial();
  }
  const std::uint8_t final = byteAt(pending, at);
  if (isFinal(final)) return complete(at + 1, ss3Key(final), alt);
  return complete(at, kNoCharacter, alt);  // Alt+O, then the byte
}

void KeyDecoder::feed(std::uint8_t byte) {
  pending_.push_back(static_cast<char>(byte));
  takeKeys(false);
}

void KeyDecoder::expire() { takeKeys(true); }

void KeyDecoder::takeKeys(bool expired) {
  for (;;) {
    const KeyParse parse = parser_.parse(pending_, expired);
    switch (parse.status) {
      case KeyParse::Status::none: return;
      case KeyParse::Status::partial:
        inCharacter_ = parse.inCharacter;
        // So that a sequence without end (line noise) is held in a few bytes.
        if (parse.lastAddsNothing) pending_.pop_back();
        return;
      case KeyParse::Status::complete:
        if (parse.key) keys_.push_back(*parse.key);
        pending_.erase(0, parse.length);
        break;
    }
  }
}

int KeyDecoder::wait(int escapeDelay) const {
  if (pending_.empty()) return -1;
  return inCharacter_ ? kCharacterWait : escapeDelay;
}

std::optional<KeyPress> KeyDecoder::take() {
  if (keys_.empty()) return std::nullopt;
  const KeyPress key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace dualreflex
