#pragma once
#include <cstdint>
#include <string_view>

#include "printer/printer_port.h"

namespace dualreflex {

/// Texts, numbers, tab columns and line ends on 80-character paper lines,
/// each line ended by CR LF. A printer fault stops the program with run-time
/// error 27, 57 or 24 at the `position` of the calling place.
class PrinterOutput {
 public:
  static constexpr int kLineWidth = 80;

  explicit PrinterOutput(PrinterPort& port) : port_(port) {}

  /// Blanks until the next character prints in column ((n - 1) mod 80) + 1;
  /// a line end first when the line is already past it.
  void printerTabTo(std::int16_t n, std::uint16_t position);
  /// The fit rule, then every byte of the text.
  void printerWriteText(std::string_view text, std::uint16_t position);
  /// The value's number text, sent as printerWriteText does; run-time error 6
  /// when the value has none.
  void printerWriteNumber(float value, std::uint16_t position);
  void printerEndLine(std::uint16_t position);
  /// Hands the report printed so far to the printer as a whole.
  void printerEndJob(std::uint16_t position);

  /// Printable characters sent since the last paper line end.
  int printerColumn() const { return PrinterColumn; }

 private:
  void sendPrinterByte(std::uint8_t byte, std::uint16_t position);
  void sendCounted(std::uint8_t byte, std::uint16_t position);
  static void check(std::uint8_t status, std::uint16_t position);

  PrinterPort& port_;
  std::uint16_t PrinterColumn = 0;
};

}  // namespace dualreflex
