#pragma once
#include <cstdint>

namespace dualreflex {

/// One key as the PC keyboard delivers it: a character code (0 for keys
/// without one) and the scan code.
struct KeyPress {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

namespace key {
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEscape = 27;
inline constexpr std::uint8_t kLeftScan = 75;  // with code 0: the Left arrow
}  // namespace key

/// The keys typed, in order. Abstract so the line editor can run headless in
/// tests; the terminal implementation is CursesTerminal.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  /// Takes the next key, waiting (without using the processor) until one is typed.
  virtual KeyPress nextKey() = 0;
};

}  // namespace dualreflex
