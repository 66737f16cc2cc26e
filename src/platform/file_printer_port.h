#pragma once
#include <string>
#include <vector>

#include "printer/printer_port.h"

namespace dualreflex {

/// Paper in a file: each report, once complete, is appended to the file
/// (made when missing) in one write with exactly the bytes the spooler
/// would have been given, so that a machine without a printer keeps its
/// reports. The file is opened at the report's first byte, when the spooler
/// would take the job, and written at its end. A file that cannot be opened
/// is the printer's I/O error there, as a destination that refuses the job;
/// one that cannot take the whole report (a full disk) is the I/O error at
/// the report's end, as a failing write to the job.
class FilePrinterPort : public PrinterPort {
 public:
  explicit FilePrinterPort(std::string path) : path_(std::move(path)) {}
  ~FilePrinterPort() override;
  FilePrinterPort(const FilePrinterPort&) = delete;
  FilePrinterPort& operator=(const FilePrinterPort&) = delete;

  std::uint8_t sendByte(std::uint8_t byte) override;
  std::uint8_t endJob() override;

  /// The errno of the last report that could not be written; 0 when none failed.
  int failure() const { return failure_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int failure_ = 0;
  int fd_ = -1;                    // from the report's first byte to its end
  std::vector<std::uint8_t> job_;  // the report so far
};

}  // namespace dualreflex
