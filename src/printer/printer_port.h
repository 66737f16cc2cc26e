#pragma once
#include <cstdint>

namespace dualreflex {

/// The status bits that a printer answers with; all other bits mean nothing.
namespace printer_status {
inline constexpr std::uint8_t kTimeout = 1;
inline constexpr std::uint8_t kIoError = 8;
inline constexpr std::uint8_t kOutOfPaper = 32;
}  // namespace printer_status

/// The line printer, one byte at a time. Abstract so the printer output can
/// run headless in tests; the real implementation is CupsPrinterPort.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  /// Hands one byte to the printer; returns its status.
  virtual std::uint8_t sendByte(std::uint8_t byte) = 0;
  /// The report is complete: what was handed over so far goes to paper now.
  /// Returns the printer's status.
  virtual std::uint8_t endJob() { return 0; }
};

}  // namespace dualreflex
