/*
 * Loads a named terminfo entry as ncurses' global current terminal and lists its key strings;
 * whether the load succeeded decides if the destructor frees anything.
 */
#include "platform/terminal_description.h"

#include <term.h>
#include <unistd.h>

namespace dualreflex::testing {

TerminalDescription::TerminalDescription(const char* name) {
  int status = 0;
  loaded_ = setupterm(const_cast<char*>(name), STDERR_FILENO, &status) == 0;
}

TerminalDescription::~TerminalDescription() {
  // Frees whatever cur_term points to at this moment, so no other code may switch the current
  // terminal during the object's life.
  if (loaded_) del_curterm(cur_term);
}

// Needs a loaded entry, since cur_term is dereferenced.
std::vector<std::pair<std::string, std::string>> TerminalDescription::keyStrings() const {
  std::vector<std::string> names;
  for (const char* const* name = strnames; *name != nullptr; ++name) names.emplace_back(*name);
  // The extended names list the entry's own booleans, numbers, then strings.
  const TERMTYPE& type = cur_term->type;
  for (int i = 0; i < type.ext_Strings; ++i)
    names.emplace_back(type.ext_Names[type.ext_Booleans + type.ext_Numbers + i]);
  std::vector<std::pair<std::string, std::string>> strings;
  for (const std::string& name : names) {
    if (name.empty() || name[0] != 'k') continue;
    const char* value = tigetstr(const_cast<char*>(name.c_str()));
    // tigetstr returns null for an absent string and -1 for a name that is no string capability.
    if (value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0')
      strings.emplace_back(name, value);
  }
  return strings;
}

}  // namespace dualreflex::testing
