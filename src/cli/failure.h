#pragma once
// How a step of the command line fails: it returns its value or a Failure,
// the message's words and its kind, and the caller decides what to say and
// where. The kind sets the exit status: a usage error is 2, a failed design
// and a failed device (a file, a stream, the printer) are 1. The calculator
// raises its run-time errors (RunError) as the dialogue does; the command
// line turns them into a Failure at the one place that computes a design.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/text.h"

namespace dualreflex {

enum class FailureKind {
  usage,   // the options or their values: exit status 2
  design,  // a design, a batch row or its simulation: exit status 1
  device,  // a file, a stream or the printer: exit status 1
};

struct Failure {
  FailureKind kind;
  std::string message;  // what, without "dualreflex: " and where it happened
  /// The calculator's run-time error behind it, 0 for none: the messages
  /// may know better words for it than `message` (the printer's, say).
  std::uint16_t runError = 0;

  int exitStatus() const { return kind == FailureKind::usage ? 2 : 1; }
  /// The same words as another kind (a reader's usage error that a batch
  /// row makes a failed design).
  Failure as(FailureKind other) && { return {other, std::move(message), runError}; }
};

// Made out of line, as they are called in a hundred places: each call then
// hands over its words, no more (the web page's module is 1 KB smaller).
[[gnu::noinline]] Failure usageFailure(std::string message);
[[gnu::noinline]] Failure designFailure(std::string message);
[[gnu::noinline]] Failure deviceFailure(std::string message);

/// The Failure of that kind with the words of filled(pattern, pieces).
Failure filledFailure(FailureKind kind, const char* pattern, const TextPiece* pieces,
                      std::size_t count);
inline Failure usageFailure(const char* pattern, std::initializer_list<TextPiece> pieces) {
  return filledFailure(FailureKind::usage, pattern, pieces.begin(), pieces.size());
}
inline Failure designFailure(const char* pattern, std::initializer_list<TextPiece> pieces) {
  return filledFailure(FailureKind::design, pattern, pieces.begin(), pieces.size());
}
inline Failure deviceFailure(const char* pattern, std::initializer_list<TextPiece> pieces) {
  return filledFailure(FailureKind::device, pattern, pieces.begin(), pieces.size());
}

/// A value of T, or the Failure that stood in its way.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& operator*() & { return std::get<0>(state_); }
  const T& operator*() const& { return std::get<0>(state_); }
  T&& operator*() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }

  const Failure& failure() const& { return std::get<1>(state_); }
  Failure&& failure() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, Failure> state_;
};

/// Nothing, or the Failure: a step that gives no value.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failure_(std::move(failure)) {}

  bool ok() const { return !failure_; }
  explicit operator bool() const { return ok(); }

  const Failure& failure() const& { return *failure_; }
  Failure&& failure() && { return std::move(*failure_); }

 private:
  std::optional<Failure> failure_;
};

using Status = Result<void>;

}  // namespace dualreflex
