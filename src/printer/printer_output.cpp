/*
 * Turns texts, numbers, tabs and line ends into bytes for the port, keeping the print column in
 * step. Counted bytes go through sendCounted, which ends a line once it is full, so the column
 * rests between 0 and 79. A fault in the port's status becomes a run-time error in check.
 */
#include "printer/printer_output.h"

#include "base/codes.h"
#include "base/columns.h"
#include "base/number_text.h"
#include "base/run_error.h"

namespace dualreflex {

void PrinterOutput::printerTabTo(std::int16_t n, std::uint16_t position) {
  const int t = tabColumnIndex(n);
  // The index must stay below 80: the column returns to 0 on reaching 80, so the loop would never
  // end.
  if (t < PrinterColumn) printerEndLine(position);
  while (PrinterColumn < t) sendCounted(code::kBlank, position);
}

void PrinterOutput::printerWriteText(std::string_view text, std::uint16_t position) {
  const auto length = static_cast<int>(text.size());
  // At column 75 a text of 6 moves to a new line, while one of 5 fills this one.
  if (PrinterColumn + length > kLineWidth && length <= kLineWidth) printerEndLine(position);
  for (const char c : text) sendCounted(static_cast<std::uint8_t>(c), position);
}

void PrinterOutput::printerWriteNumber(float value, std::uint16_t position) {
  const auto text = formatNumber(value);
  if (!text) raiseRunError(error::kOverflow, position);
  printerWriteText(*text, position);
}

void PrinterOutput::printerEndLine(std::uint16_t position) {
  sendPrinterByte(code::kCarriageReturn, position);
  sendPrinterByte(code::kLineFeed, position);
  PrinterColumn = 0;
}

void PrinterOutput::printerEndJob(std::uint16_t position) { check(port_.endJob(), position); }

void PrinterOutput::sendPrinterByte(std::uint8_t byte, std::uint16_t position) {
  check(port_.sendByte(byte), position);
}

void PrinterOutput::sendCounted(std::uint8_t byte, std::uint16_t position) {
  sendPrinterByte(byte, position);
  if (byte < code::kFirstPrintable) return;  // control codes go out unchanged and take no column
  if (++PrinterColumn == kLineWidth) printerEndLine(position);
}

void PrinterOutput::check(std::uint8_t status, std::uint16_t position) {
  // The first match wins: status 40 (32 + 8) reports out of paper.
  if (status & printer_status::kOutOfPaper) raiseRunError(error::kOutOfPaper, position);
  if (status & printer_status::kIoError) raiseRunError(error::kDeviceIoError, position);
  if (status & printer_status::kTimeout) raiseRunError(error::kDeviceTimeout, position);
}

}  // namespace dualreflex
