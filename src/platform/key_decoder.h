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

/// What the pending bytes of a terminal make, read from their start.
struct KeyParse {
  enum class Status {
    none,      // no byte is pending
    partial,   // the bytes begin a key that more bytes may complete or change
    complete,  // the first `length` bytes are one key, or no key (`key` empty)
  };
  Status status = Status::none;
  /// complete: how many of the bytes the key took; the rest begin the next.
  std::size_t length = 0;
  /// complete: the key; empty for a character that has no code (a pasted
  /// glyph), which is dropped.
  std::optional<KeyPress> key;
  /// partial: the bytes end inside a UTF-8 character (which waits
  /// KeyParser::kCharacterWait), not after an Escape (the escape delay).
  bool inCharacter = false;
  /// partial: the last byte changes nothing that any byte after it could
  /// make of them (a control sequence's parameter past the sixteenth, a
  /// second intermediate byte, one more Escape of a long run), so that the
  /// caller may drop it and hold a bounded number of bytes.
  bool lastAddsNothing = false;
};

/// Turns the bytes that a terminal sends into PC key presses: a pure parse
/// of the bytes pending, as told whether the escape delay has passed since
/// the last of them. It holds nothing and reads no file; KeyDecoder keeps
/// the pending bytes for the terminal adapter.
///
/// - Characters become their code page 437 codes (UTF-8 in a UTF-8 locale,
///   ASCII otherwise); one that has none, or whose code would be an editing
///   key (8, 13, 27), is no key, so a pasted glyph never edits the line.
/// - Enter, Backspace (127 or 8), Tab and the cursor, editing and function
///   keys (CSI and SS3 sequences, either keypad mode) get their scan codes;
///   keys without a character have code 0.
/// - The terminal's own key strings (its description's, see learnedKeys)
///   come before those rules: each is one key, whatever bytes it holds. A
///   sequence that begins one of them is partial until the escape delay
///   passes; where the next byte continues none of them, the longest one
///   among the bytes is the key, or else the rules read the bytes.
/// - Escape followed by another key within the delay is that key with Alt:
///   one key with code 0. Escape alone is the Escape key.
/// - An invalid or unfinished byte sequence is one key with code 0, and the
///   byte that showed it wrong begins the next key.
/// - Only what follows an Escape waits for the escape delay; a UTF-8
///   character whose bytes come in reads of their own waits for the rest up
///   to kCharacterWait.
class KeyParser {
 public:
  /// Milliseconds that an unfinished UTF-8 character waits for its
  /// continuation bytes (a slow link may split it) before it is code 0.
  static constexpr int kCharacterWait = 1000;

  /// `keys` are the terminal's own key strings; those that do not begin with
  /// Escape and one more byte are single characters, left to the rules.
  explicit KeyParser(bool utf8, KeyTable keys = {});

  /// The first key of `pending`. With `expired` (the escape delay, or the
  /// character's wait, passed after the last byte) nothing is partial: the
  /// bytes are complete as they are.
  KeyParse parse(std::string_view pending, bool expired) const;

 private:
  struct TableMatch;
  TableMatch matchTable(std::string_view pending, std::size_t at, bool expired) const;
  KeyParse ground(std::string_view pending, std::size_t at, bool alt, bool expired) const;
  KeyParse csi(std::string_view pending, std::size_t at, bool alt, bool expired,
               bool tableLooked) const;
  static KeyParse ss3(std::string_view pending, std::size_t at, bool alt, bool expired);

  bool utf8_;
  KeyTable table_;           // sorted by bytes, each bytes once
  std::size_t longest_ = 0;  // bytes of the longest string of the table
};

/// The key parser with the bytes pending, for the terminal adapter: fed the
/// bytes as they are read and told when the wait has passed with no more, it
/// takes the keys from the pending bytes and drops the bytes of each
/// complete key, keeping those of a key still partial.
class KeyDecoder {
 public:
  static constexpr int kCharacterWait = KeyParser::kCharacterWait;

  explicit KeyDecoder(bool utf8, KeyTable keys = {}) : parser_(utf8, std::move(keys)) {}

  /// Takes one byte from the terminal.
  void feed(std::uint8_t byte);
  /// The wait passed with no byte: what is pending is complete as it is.
  void expire();
  /// Bytes are pending that a following byte may complete.
  bool pending() const { return !pending_.empty(); }
  /// Milliseconds to wait for a byte before expire(): `escapeDelay` after an
  /// Escape, kCharacterWait inside a UTF-8 character, -1 (for ever) when
  /// nothing is pending.
  int wait(int escapeDelay) const;
  /// The next decoded key, in the order typed.
  std::optional<KeyPress> take();

 private:
  void takeKeys(bool expired);

  KeyParser parser_;
  std::string pending_;  // the bytes of a key not yet complete
  bool inCharacter_ = false;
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
