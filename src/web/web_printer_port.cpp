#include "web/web_printer_port.h"

#include "base/codes.h"
#include "base/cp437.h"
#include "web/page.h"

namespace dualreflex {

namespace {
// The report as text: control codes (the line ends) as themselves, every
// other byte as its code page 437 glyph.
std::string paperText(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    const auto code = static_cast<std::uint8_t>(byte);
    if (code < code::kFirstPrintable) {
      text.push_back(byte);
    } else {
      appendGlyphUtf8(text, code);
    }
  }
  return text;
}
}  // namespace

WebPrinterPort::~WebPrinterPort() { endJob(); }

std::uint8_t WebPrinterPort::sendByte(std::uint8_t byte) {
  job_.push_back(static_cast<char>(byte));
  return 0;
}

std::uint8_t WebPrinterPort::endJob() {
  if (!job_.empty()) page::addToPaper(job_, paperText(job_));
  job_.clear();
  return 0;
}

}  // namespace dualreflex
