#include "web/web_printer_port.h"

#include "base/cp437.h"
#include "web/page.h"

namespace dualreflex {

WebPrinterPort::~WebPrinterPort() { endJob(); }

std::uint8_t WebPrinterPort::sendByte(std::uint8_t byte) {
  job_.push_back(static_cast<char>(byte));
  return 0;
}

std::uint8_t WebPrinterPort::endJob() {
  if (!job_.empty()) page::addToPaper(job_, utf8OfCodes(job_));
  job_.clear();
  return 0;
}

}  // namespace dualreflex
