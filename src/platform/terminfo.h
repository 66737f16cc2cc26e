#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// The user's terminal as its description (ncurses' terminfo) has it. Only
/// terminfo.cpp talks to ncurses: the description is read once into a table
/// of the capabilities that the program uses, and the painter's sequences,
/// the terminal guard's restore sequence and the key decoder's strings are
/// all taken from that table.
namespace dualreflex::terminfo {

/// The string capabilities that the program uses, by their terminfo names.
enum class Str : std::size_t {
  cup,    // the cursor to a line and column
  hpa,    // to a column
  vpa,    // to a line
  cuf,    // some cells right
  cub,    // some cells left
  cuf1,   // one cell right
  cub1,   // one cell left
  cuu1,   // one line up
  cud1,   // one line down
  cr,     // to the line's start
  clear,  // blank the screen, cursor home
  el,     // blank to the line's end
  setaf,  // a foreground colour
  setab,  // a background colour
  smso,   // standout
  rmso,   // standout ends
  rev,    // reverse video
  sgr0,   // every attribute off
  rmkx,   // the keypad's normal mode
  smcup,  // the alternate screen
  rmcup,  // the alternate screen left
  civis,  // the cursor hidden
  cnorm,  // the cursor shown
};
/// The numbers.
enum class Num : std::size_t {
  colors,
  height,  // lines
  width,   // cols
};
/// The flags.
enum class Flag : std::size_t {
  bce,  // erasing blanks in the current background colour
};

/// Their terminfo names, in the order of the enumerations.
inline constexpr std::string_view kStringNames[] = {
    "cup",  "hpa",  "vpa",   "cuf",   "cub",   "cuf1",  "cub1", "cuu1",
    "cud1", "cr",   "clear", "el",    "setaf", "setab", "smso", "rmso",
    "rev",  "sgr0", "rmkx",  "smcup", "rmcup", "civis", "cnorm"};
inline constexpr std::string_view kNumberNames[] = {"colors", "lines", "cols"};
inline constexpr std::string_view kFlagNames[] = {"bce"};
static_assert(std::size(kStringNames) == static_cast<std::size_t>(Str::cnorm) + 1);
static_assert(std::size(kNumberNames) == static_cast<std::size_t>(Num::width) + 1);
static_assert(std::size(kFlagNames) == static_cast<std::size_t>(Flag::bce) + 1);

/// A key capability: its name ("kcub1", or the description's own, "kDC5")
/// and its string as the description holds it.
using KeyCapability = std::pair<std::string, std::string>;

/// What the program uses of one terminal description, read at once.
class Capabilities {
 public:
  /// The description that is ncurses' current one (after load()).
  static Capabilities ofCurrentTerminal();

  /// The string as the description holds it (parameters and padding markers
  /// in it), for withParameters; empty when the description has none.
  const std::string& held(Str s) const { return held_[index(s)]; }
  /// The string as the terminal is to receive it, put out through ncurses'
  /// tputs, so that a padding marker (`$<5>`) becomes the padding that the
  /// description asks for, or nothing where the terminal needs none, never
  /// text; empty when the description has none. For the strings without
  /// parameters.
  const std::string& out(Str s) const { return out_[index(s)]; }
  /// The number; -1 when the description has none.
  int number(Num n) const { return numbers_[index(n)]; }
  bool flag(Flag f) const { return flags_[index(f)]; }
  /// Every key capability of the description with a string, the standard
  /// ones first, then the description's own.
  const std::vector<KeyCapability>& keys() const { return keys_; }

 private:
  template <typename E>
  static constexpr std::size_t index(E e) {
    return static_cast<std::size_t>(e);
  }

  std::array<std::string, std::size(kStringNames)> held_;
  std::array<std::string, std::size(kStringNames)> out_;
  std::array<int, std::size(kNumberNames)> numbers_{};
  std::array<bool, std::size(kFlagNames)> flags_{};
  std::vector<KeyCapability> keys_;
};

/// Makes the description of the terminal type `type` (TERM when null) for
/// the terminal on `fd` ncurses' current one; false when there is none, with
/// setupterm's status in `status` (-1: no terminfo database).
bool load(const char* type, int fd, int& status);
/// Frees the current description.
void unload();

/// A string that takes numbers (held(Str::cup)) with them, put out as
/// Capabilities::out is.
std::string withParameters(const std::string& held, int first);
std::string withParameters(const std::string& held, int first, int second);

}  // namespace dualreflex::terminfo
