/*
 * Collects the run's messages in one held string and writes them to the error stream in blocks.
 * Every message goes through add(), which fits the text to the terminal's encoding and decides
 * when flush() writes; the other methods only word the message and, for failures, give the exit
 * status to return. The held string is mutable, so the const methods can all add to it.
 */
#include "cli/messages.h"

#include <unistd.h>

#include "base/fields.h"
#include "base/printed_number.h"
#include "base/text.h"
#include "base/utf8.h"
#include "calculator/program.h"
#include "cli/excerpt.h"
#include "cli/options.h"
#include "cli/outputs.h"

namespace dualreflex {

namespace {

// The most bytes held before they are written.
constexpr std::size_t kBlock = 16384;

bool isTerminal(std::FILE* stream) {
  const int fd = fileno(stream);
  return fd >= 0 && ::isatty(fd) == 1;
}

}  // namespace

Messages::Messages(std::FILE* err, std::function<std::string(std::uint16_t)> printerWords)
    : err_(err),
      printerWords_(std::move(printerWords)),
      atOnce_(isTerminal(err)),
      utf8_(utf8Terminal()) {}

void Messages::add(const std::string& text) const {
  held_ += utf8_ ? text : withoutEightBitControls(text);
  // The size is tested after the text is added, so a block ends with a whole message and may pass
  // 16384 bytes by part of one.
  if (atOnce_ || held_.size() >= kBlock) flush();
}

void Messages::flush() const {
  if (held_.empty()) return;
  std::fwrite(held_.data(), 1, held_.size(), err_);
  std::fflush(err_);
  held_.clear();
}

void Messages::say(const std::string& where, const std::string& what) const {
  // Each part up to a NUL, as printf's %s took it.
  add(filled("dualreflex: {}{}\n", {where.c_str(), what.c_str()}));
}

int Messages::usageError(const std::string& what) const {
  add(usageErrorText(what));
  return 2;
}

int Messages::fail(const std::string& where, const Failure& failure) const {
  if (failure.kind == FailureKind::usage) return usageError(failure.message);
  // A run-time error's number goes before the failure's own message. Usage errors have left
  // already: their two lines take no place, and their status is 2.
  say(where, failure.runError != 0 ? describe(RunError{failure.runError, 0}) : failure.message);
  return failure.exitStatus();
}

// A value past the number reader's limits is read as 0, as the dialogue
// reads it; said, as it is rarely what was meant.
void Messages::warnBeyondLimits(const std::string& where, const Value& value,
                                const std::string& name) const {
  if (!value.beyondLimits) return;
  // Made at the first warning and kept, as the limits are constants.
  static const std::string limits = filled(
      "{} digits, 10^{}, &H{}", {std::to_string(kReaderDigits), std::to_string(kReaderExponent),
                                 printedHex(kReaderLargestBased, 4, true)});
  say(where, filled("warning: the value '{}' for {} passes the number reader's limits ({}): read "
                    "as 0, as the dialogue reads it",
                    {excerpt(value.text), name, limits}));
}

std::string Messages::describe(const RunError& e) const {
  return runErrorText(e.number, printerWords_ ? printerWords_(e.number) : std::string());
}

std::string runErrorText(std::uint16_t number, const std::string& words) {
  return filled("error {}: {}", {std::to_string(number),
                                 (words.empty() ? std::string(describeRunError(number)) : words)});
}

}  // namespace dualreflex
