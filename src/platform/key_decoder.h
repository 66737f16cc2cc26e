#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "base/utf8.h"
#include "console/keyboard.h"

namespace dualreflex {

/// Turns the bytes that a terminal sends into PC key presses. It never reads
/// a file: the terminal adapter feeds it the bytes read and tells it when the
/// escape delay has passed with no more.
///
/// - Characters become their code page 437 codes (UTF-8 in a UTF-8 locale,
///   ASCII otherwise); one that has none, or whose code would be an editing
///   key (8, 13, 27), is ignored, so a pasted glyph never edits the line.
/// - Enter, Backspace (127 or 8), Tab and the cursor, editing and function
///   keys (CSI and SS3 sequences, either keypad mode) get their scan codes;
///   keys without a character have code 0.
/// - Escape followed by another key within the delay is that key with Alt:
///   one key with code 0. Escape alone is the Escape key.
/// - An invalid or unfinished byte sequence is one key with code 0, and the
///   byte that showed it wrong starts the next key at once.
/// - Only what follows an Escape waits for the escape delay; a UTF-8
///   character whose bytes come in reads of their own waits for the rest up
///   to kCharacterWait.
class KeyDecoder {
 public:
  /// Milliseconds that an unfinished UTF-8 character waits for its
  /// continuation bytes (a slow link may split it) before it is code 0.
  static constexpr int kCharacterWait = 1000;

  explicit KeyDecoder(bool utf8) : utf8_(utf8) {}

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

  void ground(std::uint8_t byte);
  void character(char32_t c);
  void emit(KeyPress key);
  void finishCsi(std::uint8_t final);
  void finishSs3(std::uint8_t final);

  bool utf8_;
  State state_ = State::ground;
  bool alt_ = false;            // an Escape came first: the key is taken with Alt
  std::string parameters_;      // of a CSI sequence, the first 16 bytes
  bool intermediates_ = false;  // whether it had intermediate bytes: no key has any
  Utf8Decoder utf8Decoder_;
  std::deque<KeyPress> keys_;
};

}  // namespace dualreflex
