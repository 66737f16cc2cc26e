#include "platform/cups_printer_port.h"

#include <cups/cups.h>
#include <sys/socket.h>

#include <cstring>

#include "platform/shared_library.h"

namespace dualreflex {

namespace {

// How often a silent spooler is checked against the deadline, in seconds.
constexpr double kSilenceCheck = 0.25;

// The few functions of the CUPS library that the port uses, looked up once.
#define DUALREFLEX_CUPS_FUNCTIONS(X) \
  X(server, cupsServer) \
  X(port, ippPort) \
  X(encryption, cupsEncryption) \
  X(connect, httpConnect2) \
  X(setTimeout, httpSetTimeout) \
  X(close, httpClose) \
  X(getNamedDest, cupsGetNamedDest) \
  X(getOption, cupsGetOption) \
  X(freeDests, cupsFreeDests) \
  X(createJob, cupsCreateJob) \
  X(startDocument, cupsStartDocument) \
  X(writeRequestData, cupsWriteRequestData) \
  X(finishDocument, cupsFinishDocument) \
  X(cancelJob, cupsCancelJob2) \
  X(lastError, cupsLastError)
struct Cups {
  DUALREFLEX_CUPS_FUNCTIONS(DUALREFLEX_LIBRARY_MEMBER)
};

// Empty (nullptr) when the library or one of its functions cannot be had.
const Cups* load() {
  static const SharedLibrary library(CupsPrinterPort::kLibrary);
  static Cups table;
  const bool complete = true DUALREFLEX_CUPS_FUNCTIONS(DUALREFLEX_LIBRARY_FIND);
  return complete ? &table : nullptr;
}

// Loaded once, on the first call, by whichever thread comes first.
const Cups* cups() {
  static const Cups* const table = load();
  return table;
}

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

}  // namespace

CupsPrinterPort::~CupsPrinterPort() { disconnect(); }

bool CupsPrinterPort::libraryLoaded() { return cups() != nullptr; }

int CupsPrinterPort::onSilence(http_t*, void* data) {
  auto* port = static_cast<CupsPrinterPort*>(data);
  if (std::chrono::steady_clock::now() < port->deadline_) return 1;  // keep waiting
  port->timedOut_ = true;
  return 0;
}

void CupsPrinterPort::startExchange() {
  deadline_ = std::chrono::steady_clock::now() + kAnswerTimeout;
  timedOut_ = false;
}

void CupsPrinterPort::disconnect() {
  if (http_ == nullptr) return;
  cups()->close(http_);
  http_ = nullptr;
}

std::uint8_t CupsPrinterPort::failure() const {
  if (timedOut_) return printer_status::kTimeout;
  const ipp_status_t status = cups()->lastError();
  if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_NOT_FOUND) {
    return printer_status::kTimeout;
  }
  return printer_status::kIoError;
}

std::uint8_t CupsPrinterPort::checkDestination() {
  const Cups* c = cups();
  if (c == nullptr) return printer_status::kTimeout;  // no spooler to be had
  disconnect();
  startExchange();
  const int connectMilliseconds =
      static_cast<int>(std::chrono::milliseconds(kAnswerTimeout).count());
  http_ = c->connect(c->server(), c->port(), nullptr, AF_UNSPEC, c->encryption(), 1,
                     connectMilliseconds, nullptr);
  if (http_ == nullptr) return printer_status::kTimeout;
  c->setTimeout(http_, kSilenceCheck, onSilence, this);

  cups_dest_t* dest = c->getNamedDest(http_, named_.empty() ? nullptr : named_.c_str(), nullptr);
  if (dest == nullptr) return printer_status::kTimeout;
  destination_ = dest->name;
  const char* reasons = c->getOption("printer-state-reasons", dest->num_options, dest->options);
  const char* accepting =
      c->getOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  const char* state = c->getOption("printer-state", dest->num_options, dest->options);
  std::uint8_t status = 0;
  if (hasReason(reasons, "media-empty") || hasReason(reasons, "media-needed")) {
    status = printer_status::kOutOfPaper;
  } else if ((accepting != nullptr && std::strcmp(accepting, "false") == 0) ||
             (state != nullptr && std::strcmp(state, "5") == 0)) {
    status = printer_status::kIoError;
  }
  c->freeDests(1, dest);
  return status;
}

std::uint8_t CupsPrinterPort::sendByte(std::uint8_t byte) {
  if (!checked_) {
    if (const std::uint8_t status = checkDestination()) {
      disconnect();
      return status;
    }
    checked_ = true;
  }
  job_.push_back(static_cast<char>(byte));
  return 0;
}

std::uint8_t CupsPrinterPort::endJob() {
  std::vector<char> job;
  job.swap(job_);
  checked_ = false;
  if (job.empty() || http_ == nullptr) return 0;
  const std::uint8_t status = sendJob(job);
  disconnect();
  return status;
}

std::uint8_t CupsPrinterPort::sendJob(const std::vector<char>& job) {
  const Cups& c = *cups();
  const char* name = destination_.c_str();
  startExchange();
  const int id = c.createJob(http_, name, "dualreflex report", 0, nullptr);
  if (id == 0) return failure();
  startExchange();
  if (c.startDocument(http_, name, id, "report", CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
    const std::uint8_t status = failure();
    // The job exists without a document: take it back rather than leave it held.
    startExchange();
    c.cancelJob(http_, name, id, 0);
    return status;
  }
  startExchange();
  if (c.writeRequestData(http_, job.data(), job.size()) != HTTP_STATUS_CONTINUE) {
    const std::uint8_t status = timedOut_ ? printer_status::kTimeout : printer_status::kIoError;
    startExchange();
    c.finishDocument(http_, name);
    return status;
  }
  startExchange();
  if (c.finishDocument(http_, name) != IPP_STATUS_OK) return failure();
  return 0;
}

}  // namespace dualreflex
