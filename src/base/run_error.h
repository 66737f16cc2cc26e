#pragma once
#include <cstdint>

namespace dualreflex {

/// A run-time error of the program: its number and the place that raised it.
/// Thrown where the failure happens, never returned; the program flow catches
/// it once, writes the error line and ends the program. The places are the
/// program's own (calculator/error_positions.h); lower layers take the
/// position of the calling place as an argument.
struct RunError {
  std::uint16_t number;
  std::uint16_t position;
};

/// The run-time error numbers.
namespace error {
inline constexpr std::uint16_t kNoScreen = 5;
inline constexpr std::uint16_t kOverflow = 6;
inline constexpr std::uint16_t kDivisionByZero = 11;
inline constexpr std::uint16_t kOutOfStringSpace = 14;
inline constexpr std::uint16_t kDeviceTimeout = 24;
inline constexpr std::uint16_t kOutOfPaper = 27;
inline constexpr std::uint16_t kDeviceIoError = 57;
}  // namespace error

/// Stops the program with run-time error `number`, raised at `position`.
[[noreturn]] inline void raiseRunError(std::uint16_t number, std::uint16_t position) {
  throw RunError{number, position};
}

}  // namespace dualreflex
