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

KeyDecoder::KeyDecoder(bool utf8, KeyTable keys) : utf8_(utf8) {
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
}

void KeyDecoder::feed(std::uint8_t byte) {
  if (matching_) {
    match(byte);
  } else {
    decode(byte);
  }
}

void KeyDecoder::startSequence() {
  state_ = State::escape;
  if (table_.empty()) return;
  matching_ = true;
  held_.assign(1, static_cast<char>(code::kEscape));
  matched_ = 0;
}

void KeyDecoder::match(std::uint8_t byte) {
  held_.push_back(static_cast<char>(byte));
  const auto at = std::lower_bound(
      table_.begin(), table_.end(), held_,
      [](const KeyString& entry, const std::string& bytes) { return entry.bytes < bytes; });
  if (at == table_.end() || !at->bytes.starts_with(held_)) {
    // No string of the terminal goes on like this.
    held_.pop_back();
    stopMatching();
    feed(byte);
    return;
  }
  if (at->bytes.size() != held_.size()) return;  // a string's start: its rest may follow
  const bool longer = std::next(at) != table_.end() && std::next(at)->bytes.starts_with(held_);
  if (!longer) {
    matching_ = false;
    held_.clear();
    emit(at->key);
    return;
  }
  // The whole of one string and the start of a longer one: the next byte tells.
  matched_ = held_.size();
  matchedKey_ = at->key;
}

// The bytes held are no string of the terminal's, or the delay has passed:
// the longest string found among them is its key, and the bytes after it
// are decoded again. Without one, the rules take every byte after the
// Escape that they already have.
void KeyDecoder::stopMatching() {
  matching_ = false;
  std::string held = std::move(held_);
  held_.clear();
  std::size_t from = 1;
  if (matched_ > 0) {
    emit(matchedKey_);
    from = matched_;
    matched_ = 0;
  }
  for (std::size_t i = from; i < held.size(); ++i) feed(static_cast<std::uint8_t>(held[i]));
}

void KeyDecoder::decode(std::uint8_t byte) {
  switch (state_) {
    case State::ground: ground(byte); return;
    case State::escape:
      if (byte == kCsiIntroducer) {
        state_ = State::csi;
        parameters_.clear();
        intermediates_ = false;
      } else if (byte == kSs3Introducer) {
        state_ = State::ss3;
      } else if (byte == code::kEscape) {
        alt_ = true;  // Alt+Escape, or Alt with a key that is a sequence itself
        startSequence();
      } else {
        alt_ = true;
        state_ = State::ground;
        ground(byte);
      }
      return;
    case State::csi:
      if (byte >= 0x30 && byte <= 0x3F) {  // parameters
        if (parameters_.size() < kMostParameters) parameters_.push_back(static_cast<char>(byte));
      } else if (byte >= 0x20 && byte <= 0x2F) {  // intermediates: no key here has any
        intermediates_ = true;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        finishCsi(byte);
      } else {
        emit(kNoCharacter);  // a broken sequence; the byte begins the next key
        ground(byte);
      }
      return;
    case State::ss3:
      if (byte >= 0x40 && byte <= 0x7E) {
        finishSs3(byte);
      } else {
        alt_ = true;  // Alt+O, then the byte
        emit(kNoCharacter);
        ground(byte);
      }
      return;
    case State::utf8:
      switch (utf8Decoder_.feed(byte)) {
        case Utf8Step::pending: return;
        case Utf8Step::complete:
          state_ = State::ground;
          character(utf8Decoder_.character());
          return;
        case Utf8Step::invalid:  // cannot happen inside a character; as cut short
        case Utf8Step::cutShort:
          emit(kNoCharacter);  // an unfinished character; the byte begins the next key
          ground(byte);
          return;
      }
      return;
  }
}

void KeyDecoder::expire() {
  if (matching_) {
    // Complete as it is: what the bytes held make, then what is left of them.
    stopMatching();
    expire();
    return;
  }
  switch (state_) {
    case State::ground: return;
    case State::escape: emit(alt_ ? kNoCharacter : KeyPress{code::kEscape, scan::kEscape}); return;
    case State::csi:  // Alt+[ or a sequence cut short
    case State::ss3:  // Alt+O
    case State::utf8:
      utf8Decoder_.reset();
      emit(kNoCharacter);
      return;
  }
}

int KeyDecoder::wait(int escapeDelay) const {
  switch (state_) {
    case State::ground: return -1;
    case State::utf8: return kCharacterWait;
    case State::escape:
    case State::csi:
    case State::ss3: return escapeDelay;
  }
  return escapeDelay;
}

std::optional<KeyPress> KeyDecoder::take() {
  if (keys_.empty()) return std::nullopt;
  const KeyPress key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::ground(std::uint8_t byte) {
  if (byte == code::kEscape) {
    startSequence();
    return;
  }
  if (byte < 0x80) {
    character(byte);
    return;
  }
  if (!utf8_) {
    emit(kNoCharacter);  // a byte of a character set the program cannot read
    return;
  }
  if (utf8Decoder_.feed(byte) != Utf8Step::pending) {
    emit(kNoCharacter);  // a stray continuation byte, or one that never leads
    return;
  }
  state_ = State::utf8;
}

void KeyDecoder::character(char32_t c) {
  if (const auto key = keyOfCharacter(c)) {
    emit(*key);
  } else if (alt_) {
    emit(kNoCharacter);
  }
}

void KeyDecoder::emit(KeyPress key) {
  keys_.push_back(alt_ ? kNoCharacter : key);
  alt_ = false;
  state_ = State::ground;
}

void KeyDecoder::finishCsi(std::uint8_t final) {
  const std::string parameters = std::move(parameters_);
  parameters_.clear();
  // A modifier (";2" and up) or anything unusual makes it a key without a
  // character and without a scan code that the editor knows.
  const bool plain =
      !intermediates_ && parameters.find_first_not_of("0123456789") == std::string::npos;
  if (!plain) {
    emit(kNoCharacter);
    return;
  }
  if (final == '~') {
    int n = 0;
    std::from_chars(parameters.data(), parameters.data() + parameters.size(), n);
    emit(tildeKey(n));
    return;
  }
  if (final == 'Z') {
    emit(namedKey(scan::kTab));  // Shift+Tab
    return;
  }
  emit(letterKey(final).value_or(kNoCharacter));
}

void KeyDecoder::finishSs3(std::uint8_t final) {
  if (const auto key = letterKey(final)) {
    emit(*key);
    return;
  }
  // The numeric keypad in application mode.
  static constexpr std::string_view kKeypad = "pqrstuvwxynkmjolX";
  static constexpr std::string_view kKeypadCharacters = "0123456789.+-*/,=";
  if (final == 'M') {
    emit({code::kCarriageReturn, scan::kEnter});
  } else if (const auto at = kKeypad.find(static_cast<char>(final)); at != std::string_view::npos) {
    emit({static_cast<std::uint8_t>(kKeypadCharacters[at]), scan::kNone});
  } else {
    emit(kNoCharacter);
  }
}

}  // namespace dualreflex
