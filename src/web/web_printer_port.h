#pragma once
#include <string>

#include "printer/printer_port.h"

namespace dualreflex {

/// The paper view of the page: each report's bytes go there as one piece
/// when it is complete. It has no faults, so every status is 0.
class WebPrinterPort : public PrinterPort {
 public:
  /// What was sent before the program stopped still reaches the paper.
  ~WebPrinterPort() override;
  std::uint8_t sendByte(std::uint8_t byte) override;
  std::uint8_t endJob() override;

 private:
  std::string job_;
};

}  // namespace dualreflex
