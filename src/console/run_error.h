#pragma once
#include <cstdint>

namespace dualreflex {

/// A run-time error of the program: its number and the place that raised it.
/// Thrown where the failure happens, never returned; the program flow catches
/// it once, writes the error line and ends the program.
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

/// Error positions: every place of the program from which a failing operation
/// is called, numbered once here so that no two places share a number.
namespace position {
inline constexpr std::uint16_t kSelectDisplayMode = 1;
inline constexpr std::uint16_t kMenuSelection = 2;
inline constexpr std::uint16_t kUnitAnswer = 3;
inline constexpr std::uint16_t kSystemName = 4;
inline constexpr std::uint16_t kTotalVolume = 5;
inline constexpr std::uint16_t kLowerFrequency = 6;
inline constexpr std::uint16_t kPortDiameter = 7;
inline constexpr std::uint16_t kPrintAnswer = 8;
inline constexpr std::uint16_t kAgainAnswer = 9;
inline constexpr std::uint16_t kStoreV1 = 10;
inline constexpr std::uint16_t kStoreV2 = 11;
inline constexpr std::uint16_t kStoreF2 = 12;
inline constexpr std::uint16_t kStoreA = 13;
inline constexpr std::uint16_t kStoreFV = 14;
inline constexpr std::uint16_t kVentQuotient = 15;
inline constexpr std::uint16_t kStoreLVD = 16;
inline constexpr std::uint16_t kResultNumber = 17;
inline constexpr std::uint16_t kPrinterByte = 18;
inline constexpr std::uint16_t kPrinterNumber = 19;
inline constexpr std::uint16_t kPrinterJob = 20;
}  // namespace position

/// Stops the program with run-time error `number`, raised at `position`.
[[noreturn]] inline void raiseRunError(std::uint16_t number, std::uint16_t position) {
  throw RunError{number, position};
}

}  // namespace dualreflex
