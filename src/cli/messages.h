#pragma once
// The messages of a run on standard error: "dualreflex: ", where it happened
// ("rows.csv:3: ", "--d 1: " or nothing), and what.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "base/run_error.h"
#include "cli/failure.h"
#include "cli/value.h"

namespace dualreflex {

/// The messages go out in blocks (a write each would cost a million writes
/// for a million messages), as soon as they are said on a terminal, and
/// all of them when flushed or gone.
class Messages {
 public:
  /// `printerWords` gives words for a run-time error when the printer knows
  /// more than the number says; it may be empty.
  Messages(std::FILE* err, std::function<std::string(std::uint16_t)> printerWords);
  ~Messages() { flush(); }
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  void say(const std::string& where, const std::string& what) const;
  /// Writes what was said and is still held.
  void flush() const;
  /// A usage error's two lines; returns the status 2.
  int usageError(const std::string& what) const;
  /// Says `failure`: a usage error's two lines, or its words after `where`;
  /// returns its exit status.
  int fail(const std::string& where, const Failure& failure) const;
  /// The warning for a value past the number reader's limits, read as 0.
  void warnBeyondLimits(const std::string& where, const Value& value,
                        const std::string& name) const;
  /// "error 6: ..." in the printer's words where it has them.
  std::string describe(const RunError& e) const;

 private:
  void add(const std::string& text) const;

  std::FILE* err_;
  std::function<std::string(std::uint16_t)> printerWords_;
  bool atOnce_;  // a terminal: each message as it is said
  bool utf8_;    // the terminal's encoding is UTF-8 (else withoutEightBitControls)
  mutable std::string held_;
};

/// "error 6: ..." for run-time error `number`, in `words` or, when they
/// are empty, the dialogue's.
std::string runErrorText(std::uint16_t number, const std::string& words = "");

}  // namespace dualreflex
