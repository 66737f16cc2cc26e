/*
 * Gets a terminfo entry in two independent ways, so that one reading can be compared with the
 * other. TerminalDescription makes the entry ncurses' current terminal, which is global state,
 * while infocmp() runs the command of that name and sorts its lines into strings, numbers and
 * flags. Strings pass through terminfoBytes() on the way, so they compare byte for byte. A failed
 * load shows in loaded() and an unknown name in found; neither throws.
 */
#include "platform/terminal_description.h"

#include <term.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace dualreflex::testing {

TerminalDescription::TerminalDescription(const char* name) {
  int status = 0;
  // With a status pointer given, setupterm returns an error; with a null one it would print a
  // message and exit the test process.
  loaded_ = setupterm(const_cast<char*>(name), STDERR_FILENO, &status) == 0;
}

TerminalDescription::~TerminalDescription() {
  if (loaded_) del_curterm(cur_term);
}

std::map<std::string, std::string> InfocmpEntry::keys() const {
  std::map<std::string, std::string> keys;
  for (const auto& [name, bytes] : strings)
    if (name[0] == 'k' && !bytes.empty()) keys.emplace(name, bytes);
  return keys;
}

std::string terminfoBytes(const std::string& source) {
  std::string bytes;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '^' && i + 1 < source.size()) {
      const char next = source[++i];
      // A control character is the low five bits: '[' is 0x5b, so ^[ gives 0x1b. The mask would
      // turn ^? into 0x1f, hence its own case.
      bytes.push_back(next == '?'   ? '\x7f'
                      : next == '@' ? '\200'  // NUL, held as the compiled description holds it
                                    : static_cast<char>(next & 0x1f));
      continue;
    }
    if (c != '\\' || i + 1 == source.size()) {
      bytes.push_back(c);
      continue;
    }
    const char next = source[++i];
    if (next >= '0' && next <= '7') {
      int value = 0;
      int digits = 0;
      // Takes one to three octal digits: \072 gives 7 * 8 + 2 = 58, a colon.
      for (; digits < 3 && i < source.size() && source[i] >= '0' && source[i] <= '7'; ++digits)
        value = value * 8 + (source[i++] - '0');
      // The digit loop stops one past the last digit, and the outer loop's ++i would skip a
      // character: in \0x the x would be lost.
      --i;
      // A NUL is held as \200, as the compiled description holds it.
      bytes.push_back(static_cast<char>(value == 0 ? 0200 : value));
      continue;
    }
    switch (next) {
      case 'E':
      case 'e': bytes.push_back('\x1b'); break;
      case 'n':
      case 'l': bytes.push_back('\n'); break;
      case 'r': bytes.push_back('\r'); break;
      case 't': bytes.push_back('\t'); break;
      case 'b': bytes.push_back('\b'); break;
      case 'f': bytes.push_back('\f'); break;
      case 's': bytes.push_back(' '); break;
      case 'a': bytes.push_back('\a'); break;
      default: bytes.push_back(next); break;  // \\ \, \: \^
    }
  }
  return bytes;
}

InfocmpEntry infocmp(const std::string& name) {
  InfocmpEntry entry;
  const std::string command = "infocmp -1x '" + name + "' 2>/dev/null";
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return entry;
  std::string text;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get()))
    text.append(buffer, n);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // One capability a line, after a tab, ending in a comma; the first
    // line names the entry, comments begin with '#'.
    if (line.size() < 3 || line[0] != '\t' || line.back() != ',') continue;
    // Drops the tab and the comma: "\tam," becomes "am".
    line = line.substr(1, line.size() - 2);
    entry.found = true;
    const std::size_t equals = line.find('=');
    const std::size_t hash = line.find('#');
    // The test for '=' matters, as a string's value may itself end in '@'.
    if (equals == std::string::npos && line.back() == '@') continue;  // cancelled: "name@"
    // Whichever sign comes first decides the kind, since a string's value may contain '#'.
    if (equals != std::string::npos && (hash == std::string::npos || equals < hash)) {
      entry.strings[line.substr(0, equals)] = terminfoBytes(line.substr(equals + 1));
    } else if (hash != std::string::npos) {
      // Base 0 takes decimal and hexadecimal alike: 0x100 is read as 256.
      entry.numbers[line.substr(0, hash)] =
          static_cast<int>(std::strtol(line.c_str() + hash + 1, nullptr, 0));
    } else {
      entry.flags.insert(line);
    }
  }
  return entry;
}

}  // namespace dualreflex::testing
