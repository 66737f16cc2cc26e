#pragma once
#include <string>
#include <vector>

#include "printer/printer_port.h"

namespace dualreflex {

/// The system's default printer through CUPS, the destination that lp would
/// use (LPDEST and PRINTER choose it). The bytes of a report are kept and go
/// to the spooler unchanged as one raw job when the report is complete.
///
/// Faults: no spooler answering or no destination reads as a time-out; a
/// destination reporting media-empty or media-needed as out of paper; one that
/// refuses the job (not accepting, stopped, a failing write) as an I/O error.
class CupsPrinterPort : public PrinterPort {
 public:
  std::uint8_t sendByte(std::uint8_t byte) override;
  std::uint8_t endJob() override;

 private:
  std::uint8_t checkDestination();

  std::vector<char> job_;
  bool checked_ = false;
  std::string destination_;
};

}  // namespace dualreflex
