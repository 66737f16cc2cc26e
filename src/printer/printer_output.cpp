#include "printer/printer_output.h"

#include "console/columns.h"
#include "console/number_text.h"
#include "console/run_error.h"

namespace dualreflex {

void PrinterOutput::printerTabTo(std::int16_t n) {
  const int t = tabColumnIndex(n);
  if (t < PrinterColumn) printerEndLine();
  while (PrinterColumn < t) sendCounted(' ');
}

void PrinterOutput::printerWriteText(std::string_view text) {
  const auto length = static_cast<int>(text.size());
  if (PrinterColumn + length > kLineWidth && length <= kLineWidth) printerEndLine();
  for (const char c : text) sendCounted(static_cast<std::uint8_t>(c));
}

void PrinterOutput::printerWriteNumber(float value) {
  const auto text = formatNumber(value);
  if (!text) raiseRunError(error::kOverflow, position::kPrinterNumber);
  printerWriteText(*text);
}

void PrinterOutput::printerEndLine() {
  sendPrinterByte(13);
  sendPrinterByte(10);
  PrinterColumn = 0;
}

void PrinterOutput::printerEndJob() { check(port_.endJob(), position::kPrinterJob); }

void PrinterOutput::sendPrinterByte(std::uint8_t byte) {
  check(port_.sendByte(byte), position::kPrinterByte);
}

void PrinterOutput::sendCounted(std::uint8_t byte) {
  sendPrinterByte(byte);
  if (byte < 32) return;  // control codes go out unchanged and take no column
  if (++PrinterColumn == kLineWidth) printerEndLine();
}

void PrinterOutput::check(std::uint8_t status, std::uint16_t position) {
  if (status & printer_status::kOutOfPaper) raiseRunError(error::kOutOfPaper, position);
  if (status & printer_status::kIoError) raiseRunError(error::kDeviceIoError, position);
  if (status & printer_status::kTimeout) raiseRunError(error::kDeviceTimeout, position);
}

}  // namespace dualreflex
