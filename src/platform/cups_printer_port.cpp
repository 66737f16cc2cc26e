#include "platform/cups_printer_port.h"

#include <cups/cups.h>

#include <cstring>

namespace dualreflex {

namespace {

bool hasReason(const char* reasons, const char* reason) {
  if (reasons == nullptr) return false;
  const std::size_t n = std::strlen(reason);
  for (const char* p = reasons; (p = std::strstr(p, reason)) != nullptr; p += n) {
    const bool starts = p == reasons || p[-1] == ',';
    const char after = p[n];
    // media-empty-warning and the like are not the fault itself
    const bool ends = after == '\0' || after == ',' || std::strcmp(p + n, "-error") == 0 ||
                      std::strncmp(p + n, "-error,", 7) == 0;
    if (starts && ends) return true;
  }
  return false;
}

std::uint8_t statusOfFailure() {
  const ipp_status_t status = cupsLastError();
  if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_NOT_FOUND) {
    return printer_status::kTimeout;
  }
  return printer_status::kIoError;
}

}  // namespace

std::uint8_t CupsPrinterPort::checkDestination() {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (dest == nullptr) return printer_status::kTimeout;
  destination_ = dest->name;
  const char* reasons = cupsGetOption("printer-state-reasons", dest->num_options, dest->options);
  const char* accepting =
      cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
  std::uint8_t status = 0;
  if (hasReason(reasons, "media-empty") || hasReason(reasons, "media-needed")) {
    status = printer_status::kOutOfPaper;
  } else if ((accepting != nullptr && std::strcmp(accepting, "false") == 0) ||
             (state != nullptr && std::strcmp(state, "5") == 0)) {
    status = printer_status::kIoError;
  }
  cupsFreeDests(1, dest);
  return status;
}

std::uint8_t CupsPrinterPort::sendByte(std::uint8_t byte) {
  if (!checked_) {
    if (const std::uint8_t status = checkDestination()) return status;
    checked_ = true;
  }
  job_.push_back(static_cast<char>(byte));
  return 0;
}

std::uint8_t CupsPrinterPort::endJob() {
  std::vector<char> job;
  job.swap(job_);
  checked_ = false;
  if (job.empty()) return 0;
  const char* name = destination_.c_str();
  const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, name, "dualreflex report", 0, nullptr);
  if (id == 0) return statusOfFailure();
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, name, id, "report", CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    const std::uint8_t status = statusOfFailure();
    // The job exists without a document: take it back rather than leave it held.
    cupsCancelJob2(CUPS_HTTP_DEFAULT, name, id, 0);
    return status;
  }
  if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, job.data(), job.size()) != HTTP_STATUS_CONTINUE) {
    cupsFinishDocument(CUPS_HTTP_DEFAULT, name);
    return printer_status::kIoError;
  }
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name) != IPP_STATUS_OK) return statusOfFailure();
  return 0;
}

}  // namespace dualreflex
