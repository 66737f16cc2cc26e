#pragma once
#include <string>
#include <utility>
#include <vector>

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
  /// Every key capability that the entry has, name and string: the standard
  /// ones, then the entry's own, each read with tigetstr.
  std::vector<std::pair<std::string, std::string>> keyStrings() const;

 private:
  bool loaded_ = false;
};

}  // namespace dualreflex::testing
