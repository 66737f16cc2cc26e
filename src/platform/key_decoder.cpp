#include "platform/key_decoder.h"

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

}  // namespace

void KeyDecoder::feed(std::uint8_t byte) {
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
    state_ = State::escape;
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
