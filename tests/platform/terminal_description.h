#pragma once
#include <map>
#include <set>
#include <string>

namespace dualreflex::testing {

/// A terminfo entry of the system's database as ncurses' current terminal
/// description, for as long as the object lives (kept apart from the tests,
/// as term.h's macros take common words such as `tab` and `lines`).
class TerminalDescription {
 public:
  explicit TerminalDescription(const char* name);
  ~TerminalDescription();
  TerminalDescription(const TerminalDescription&) = delete;
  TerminalDescription& operator=(const TerminalDescription&) = delete;

  bool loaded() const { return loaded_; }

 private:
  bool loaded_ = false;
};

/// A terminal description as `infocmp -1x NAME` prints it, read back: the
/// oracle that the program's own reading of the database is held against.
/// Strings hold the bytes that the escapes (\E, ^X, \072, \s...) stand for.
struct InfocmpEntry {
  bool found = false;
  std::map<std::string, std::string> strings;
  std::map<std::string, int> numbers;
  std::set<std::string> flags;

  /// The key capabilities (names beginning with "k") that have a string.
  std::map<std::string, std::string> keys() const;
};
InfocmpEntry infocmp(const std::string& name);

/// The bytes that a terminfo string's source form stands for.
std::string terminfoBytes(const std::string& source);

}  // namespace dualreflex::testing
