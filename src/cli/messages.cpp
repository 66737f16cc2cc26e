#include "cli/messages.h"

#include "base/fields.h"
#include "base/printed_number.h"
#include "calculator/program.h"
#include "cli/excerpt.h"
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

int Messages::fail(const std::string& where, const Failure& failure) const {
  if (failure.kind == FailureKind::usage) return usageError(failure.message);
  say(where, failure.runError != 0 ? describe(RunError{failure.runError, 0}) : failure.message);
  return failure.exitStatus();
}

// A value past the number reader's limits is read as 0, as the dialogue
// reads it; said, as it is rarely what was meant.
void Messages::warnBeyondLimits(const std::string& where, const Value& value,
                                const std::string& name) const {
  if (!value.beyondLimits) return;
  static const std::string limits = std::to_string(kReaderDigits) + " digits, 10^" +
                                    std::to_string(kReaderExponent) + ", &H" +
                                    printedHex(kReaderLargestBased, 4, true);
  say(where, "warning: the value '" + excerpt(value.text) + "' for " + name + " passes the number reader's limits (" +
                 limits + "): read as 0, as the dialogue reads it");
}

std::string Messages::describe(const RunError& e) const {
  return runErrorText(e.number, printerWords_ ? printerWords_(e.number) : std::string());
}

std::string runErrorText(std::uint16_t number, const std::string& words) {
  return "error " + std::to_string(number) + ": " + (words.empty() ? std::string(describeRunError(number)) : words);
}

}  // namespace dualreflex
