#include "platform/file_printer_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace dualreflex {

FilePrinterPort::~FilePrinterPort() {
  if (fd_ >= 0) ::close(fd_);
}

std::uint8_t FilePrinterPort::sendByte(std::uint8_t byte) {
  // Opened with the report's first byte, as the spooler takes the job then.
  if (fd_ < 0) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      failure_ = errno;
      return printer_status::kIoError;
    }
    job_.clear();
  }
  job_.push_back(byte);
  return 0;
}

std::uint8_t FilePrinterPort::endJob() {
  if (fd_ < 0) return 0;
  const int fd = fd_;
  fd_ = -1;
  bool whole = true;
  for (std::size_t at = 0; at < job_.size();) {
    const ssize_t n = ::write(fd, job_.data() + at, job_.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure_ = n < 0 ? errno : EIO;
      whole = false;
      break;
    }
    at += static_cast<std::size_t>(n);
  }
  job_.clear();
  // A file system that writes late says so when the file is closed.
  if (::close(fd) != 0 && errno != EINTR && whole) {
    failure_ = errno;
    whole = false;
  }
  return whole ? 0 : printer_status::kIoError;
}

}  // namespace dualreflex
