#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "console/keyboard.h"

namespace dualreflex {

/// One key string of the terminal in use and the key that it is.
struct KeyString {
  std::string bytes;
  KeyPress key;
};
/// The terminal's own key strings; where two hold the same bytes, the first counts.
using KeyTable = std::vector<KeyString>;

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
/// - The terminal's own key strings (its description's, see learnedKeys)
///   come before those rules: each is one key, whatever bytes it holds. A
///   sequence that begins one of them waits for the rest as long as the
///   escape delay; where the next byte continues none of them, the rules
///   above take the bytes held.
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

  /// `keys` are the terminal's own key strings; those that do not begin with
  /// Escape and one more byte are single characters, left to the rules.
  explicit KeyDecoder(bool utf8, KeyTable keys = {});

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

/// The PC key that a terminal's key capability (terminfo name: "kcub1",
/// "kf1", "kb2") stands for, where it has one: the key that xterm's string
/// for it gives under the decoder's own rules. Empty for the others (shifted
/// and modified keys, kf13 and up, keys that the PC keyboard lacks).
std::optional<KeyPress> keyOfCapability(std::string_view name);

/// The table of a terminal description's key capabilities (name, string):
/// each string that begins with Escape is one key, the capability's PC key
/// where it has one, else the key that the rules make of the string when it
/// is one, else code 0. The mouse report's start (kmous) is no key and is
/// left out; keys with a PC meaning come first.
KeyTable learnedKeys(const std::vector<std::pair<std::string, std::string>>& capabilities);

}  // namespace dualreflex
