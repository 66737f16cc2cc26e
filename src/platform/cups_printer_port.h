#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "printer/printer_port.h"

typedef struct _http_s http_t;

namespace dualreflex {

/// The system's printer through CUPS: the named destination, or the one that
/// lp would use (LPDEST, PRINTER, the default). The bytes of a report are
/// kept and go to the spooler unchanged as one raw job when the report is
/// complete.
///
/// The CUPS library is loaded when the first report is printed, so that a run
/// that never prints loads none of it. Every exchange with the spooler is
/// bounded by kAnswerTimeout.
///
/// Faults: the library missing, no spooler answering in time or no
/// destination read as a time-out; a destination reporting media-empty or
/// media-needed as out of paper; one that refuses the job (not accepting,
/// stopped, a failing write) as an I/O error.
class CupsPrinterPort : public PrinterPort {
 public:
  static constexpr std::chrono::seconds kAnswerTimeout{5};
  static constexpr const char* kLibrary = "libcups.so.2";

  /// `destination` empty: the default destination.
  explicit CupsPrinterPort(std::string destination = {}) : named_(std::move(destination)) {}
  ~CupsPrinterPort() override;

  std::uint8_t sendByte(std::uint8_t byte) override;
  std::uint8_t endJob() override;

  /// Whether the CUPS library can be had (it is loaded if it was not yet).
  static bool libraryLoaded();

 private:
  std::uint8_t checkDestination();
  std::uint8_t sendJob(const std::vector<char>& job);
  std::uint8_t failure() const;
  void startExchange();
  void disconnect();
  static int onSilence(http_t* http, void* port);

  std::string named_;
  std::vector<char> job_;
  bool checked_ = false;
  std::string destination_;
  http_t* http_ = nullptr;
  std::chrono::steady_clock::time_point deadline_;
  bool timedOut_ = false;
};

}  // namespace dualreflex
