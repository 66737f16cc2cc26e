#include "cli/messages.h"

#include "calculator/program.h"
#include "cli/options.h"

namespace dualreflex {

void Messages::say(const std::string& where, const std::string& what) const {
  // One line in one call, each part up to a NUL as printf's %s took it.
  std::fputs(("dualreflex: " + std::string(where.c_str()) + what.c_str() + "\n").c_str(), err_);
}

int Messages::usageError(const std::string& what) const {
  std::fputs(usageErrorText(what).c_str(), err_);
  return 2;
}

// A value past the number reader's limits is read as 0, as the dialogue
// reads it; said, as it is rarely what was meant.
void Messages::warnBeyondLimits(const std::string& where, const Value& value,
                                const std::string& name) const {
  if (!value.beyondLimits) return;
  say(where, "warning: the value '" + excerpt(value.text) + "' for " + name +
                 " passes the number reader's limits (18 digits, 10^306, &HFFFF):"
                 " read as 0, as the dialogue reads it");
}

std::string Messages::describe(const RunError& e) const {
  std::string words = printerWords_ ? printerWords_(e.number) : std::string();
  if (words.empty()) words = describeRunError(e.number);
  return "error " + std::to_string(e.number) + ": " + words;
}

std::string describe(const BadValue& bad) {
  return "invalid value '" + excerpt(bad.text) + "' for " + bad.what + ": not a number";
}

}  // namespace dualreflex
