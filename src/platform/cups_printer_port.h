#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "printer/printer_port.h"

namespace dualreflex {

struct CupsSession;

/// The system's printer through CUPS: the named destination, or the one that
/// lp would use (LPDEST, PRINTER, the default). The bytes of a report are
/// kept and go to the spooler unchanged as one raw job when the report is
/// complete.
///
/// The CUPS library is loaded when the first report is printed, so that a run
/// that never prints loads none of it. A report's whole exchange with the
/// spooler, from the first byte to the job sent, is bounded by kAnswerTimeout,
/// however long the library waits or how often it tries again on its own:
/// the exchange runs on a thread of its own, and the port stops waiting for it
/// at the deadline.
///
/// Faults: the library missing, no spooler answering in time or no
/// destination read as a time-out; a destination reporting media-empty or
/// media-needed as out of paper; one that refuses the job (not accepting,
/// stopped, asking for a password, a failing write) as an I/O error. The
/// library is given no password and never prompts on the terminal.
class CupsPrinterPort : public PrinterPort {
 public:
  static constexpr std::chrono::seconds kAnswerTimeout{5};
  static constexpr const char* kLibrary = "libcups.so.2";

  /// `destination` empty: the default destination.
  explicit CupsPrinterPort(std::string destination = {}) : named_(std::move(destination)) {}

  std::uint8_t sendByte(std::uint8_t byte) override;
  std::uint8_t endJob() override;

  /// Whether the CUPS library can be had (it is loaded if it was not yet).
  static bool libraryLoaded();

 private:
  std::string named_;
  std::shared_ptr<CupsSession> session_;  // from the report's first byte to its end
};

}  // namespace dualreflex
