// The key decoder as it was before it became a pure parse of the pending
// bytes: a state machine fed byte by byte that feeds the bytes it held back
// into itself again. It is here only as the keys fuzzer's oracle: the
// fuzzer runs it beside the decoder in use and stops on the first input
// where the two give other keys, hold bytes at other times or wait for
// other times. It goes (this file and the comparisons in keys_fuzzer.cpp)
// once the decoder in use has run a million fuzzed inputs without a
// difference and the next change to the decoder has been checked against
// it; nothing else may use it.
#pragma once
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "base/codes.h"
#include "base/utf8.h"
#include "console/keyboard.h"
#include "platform/key_decoder.h"

namespace dualreflex::reference {

namespace detail {

constexpr KeyPress kNoCharacter{code::kNone, scan::kNone};
constexpr std::uint8_t kCsiIntroducer = '[';
constexpr std::uint8_t kSs3Introducer = 'O';
// Longer parameter lists are no key of any terminal; they are kept short.
constexpr std::size_t kMostParameters = 16;

inline KeyPress namedKey(std::uint8_t scanCode) { return {code::kNone, scanCode}; }

// The keys of "CSI n ~", by n.
inline KeyPress tildeKey(int n) {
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
inline std::optional<KeyPress> letterKey(std::uint8_t final) {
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

}  // namespace detail

using namespace detail;

class ReferenceKeyDecoder {
 public:
  /// Milliseconds that an unfinished UTF-8 character waits for its
  /// continuation bytes (a slow link may split it) before it is code 0.
  static constexpr int kCharacterWait = 1000;

  /// `keys` are the terminal's own key strings; those that do not begin with
  /// Escape and one more byte are single characters, left to the rules.
  explicit ReferenceKeyDecoder(bool utf8, KeyTable keys = {});

  /// Takes one byte from the terminal.
  void feed(std::uint8_t byte);
  /// The escape delay passed with no byte: what is held is complete as it is.
  void expire();
  /// Bytes are held that a following byte may complete.
  bool pending() const { return state_ != State::ground; }
  /// Milliseconds to wait for a byte before expire(): `escapeDelay` after an
  /// Escape, kCharacterWait inside a UTF-8 character, -1 (for ever) when
  /// nothing is held.
  int wait(int escapeDelay) const;
  /// The next decoded key, in the order typed.
  std::optional<KeyPress> take();

 private:
  enum class State { ground, escape, csi, ss3, utf8 };

  void decode(std::uint8_t byte);
  void startSequence();
  void match(std::uint8_t byte);
  void stopMatching();
  void ground(std::uint8_t byte);
  void character(char32_t c);
  void emit(KeyPress key);
  void finishCsi(std::uint8_t final);
  void finishSs3(std::uint8_t final);

  bool utf8_;
  State state_ = State::ground;
  // An Escape came before the key's own bytes: Alt with it, one key of code 0.
  bool alt_ = false;
  std::string parameters_;      // of a CSI sequence, the first 16 bytes
  bool intermediates_ = false;  // whether it had intermediate bytes: no key has any
  Utf8Decoder utf8Decoder_;
  KeyTable table_;  // sorted by bytes, each bytes once
  // The bytes since the sequence's Escape begin one of the table's strings;
  // the rules have taken only that Escape yet.
  bool matching_ = false;
  std::string held_;
  std::size_t matched_ = 0;  // length of the longest table string that held_ begins with
  KeyPress matchedKey_;
  std::deque<KeyPress> keys_;
};

inline ReferenceKeyDecoder::ReferenceKeyDecoder(bool utf8, KeyTable keys) : utf8_(utf8) {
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

inline void ReferenceKeyDecoder::feed(std::uint8_t byte) {
  if (matching_) {
    match(byte);
  } else {
    decode(byte);
  }
}

inline void ReferenceKeyDecoder::startSequence() {
  state_ = State::escape;
  if (table_.empty()) return;
  matching_ = true;
  held_.assign(1, static_cast<char>(code::kEscape));
  matched_ = 0;
}

inline void ReferenceKeyDecoder::match(std::uint8_t byte) {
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
inline void ReferenceKeyDecoder::stopMatching() {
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

inline void ReferenceKeyDecoder::decode(std::uint8_t byte) {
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

inline void ReferenceKeyDecoder::expire() {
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

inline int ReferenceKeyDecoder::wait(int escapeDelay) const {
  switch (state_) {
    case State::ground: return -1;
    case State::utf8: return kCharacterWait;
    case State::escape:
    case State::csi:
    case State::ss3: return escapeDelay;
  }
  return escapeDelay;
}

inline std::optional<KeyPress> ReferenceKeyDecoder::take() {
  if (keys_.empty()) return std::nullopt;
  const KeyPress key = keys_.front();
  keys_.pop_front();
  return key;
}

inline void ReferenceKeyDecoder::ground(std::uint8_t byte) {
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

inline void ReferenceKeyDecoder::character(char32_t c) {
  if (const auto key = keyOfCharacter(c)) {
    emit(*key);
  } else if (alt_) {
    emit(kNoCharacter);
  }
}

inline void ReferenceKeyDecoder::emit(KeyPress key) {
  keys_.push_back(alt_ ? kNoCharacter : key);
  alt_ = false;
  state_ = State::ground;
}

inline void ReferenceKeyDecoder::finishCsi(std::uint8_t final) {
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

inline void ReferenceKeyDecoder::finishSs3(std::uint8_t final) {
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

}  // namespace dualreflex::reference
