#include "platform/cups_printer_port.h"

#include <cups/cups.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/shared_library.h"

namespace dualreflex {

namespace {

// How often a silent spooler is checked against the deadline, in seconds.
constexpr double kSilenceCheck = 0.25;

// The few functions of the CUPS library that the port uses, looked up once.
#define DUALREFLEX_CUPS_FUNCTIONS(X)        \
  X(server, cupsServer)                     \
  X(port, ippPort)                          \
  X(encryption, cupsEncryption)             \
  X(connect, httpConnect2)                  \
  X(setTimeout, httpSetTimeout)             \
  X(close, httpClose)                       \
  X(getNamedDest, cupsGetNamedDest)         \
  X(getOption, cupsGetOption)               \
  X(freeDests, cupsFreeDests)               \
  X(createJob, cupsCreateJob)               \
  X(startDocument, cupsStartDocument)       \
  X(writeRequestData, cupsWriteRequestData) \
  X(finishDocument, cupsFinishDocument)     \
  X(cancelJob, cupsCancelJob2)              \
  X(lastError, cupsLastError)               \
  X(setPasswordCallback, cupsSetPasswordCB2)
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

// One report's exchange with the spooler: the connection, the destination
// found for it and the bytes of the job. Shared between the port and the
// thread of the step that runs on it, so that a step given up on at the
// deadline still has it until the library returns; the last one out closes
// the connection.
struct CupsSession {
  CupsSession(std::string name, std::chrono::steady_clock::time_point end)
      : named(std::move(name)), deadline(end) {}
  CupsSession(const CupsSession&) = delete;
  CupsSession& operator=(const CupsSession&) = delete;
  ~CupsSession() {
    if (http != nullptr) cups()->close(http);
  }

  std::string named;  // empty: the default destination
  const std::chrono::steady_clock::time_point deadline;
  http_t* http = nullptr;
  std::string destination;
  std::vector<char> job;
  bool timedOut = false;  // the connection's own wait ran past the deadline
};

namespace {

// Ends the library's wait on the session's connection at the deadline.
int onSilence(http_t*, void* data) {
  auto* session = static_cast<CupsSession*>(data);
  if (std::chrono::steady_clock::now() < session->deadline) return 1;  // keep waiting
  session->timedOut = true;
  return 0;
}

// The library keeps its last error for each thread: read on the step's own.
std::uint8_t failure(const CupsSession& session) {
  if (session.timedOut) return printer_status::kTimeout;
  const ipp_status_t status = cups()->lastError();
  if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_NOT_FOUND) {
    return printer_status::kTimeout;
  }
  return printer_status::kIoError;
}

// Connects and asks for the destination and its state.
std::uint8_t checkDestination(CupsSession& session) {
  const Cups& c = *cups();
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      session.deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return printer_status::kTimeout;
  session.http = c.connect(c.server(), c.port(), nullptr, AF_UNSPEC, c.encryption(), 1,
                           static_cast<int>(left.count()), nullptr);
  if (session.http == nullptr) return printer_status::kTimeout;
  c.setTimeout(session.http, kSilenceCheck, onSilence, &session);

  const char* named = session.named.empty() ? nullptr : session.named.c_str();
  cups_dest_t* dest = c.getNamedDest(session.http, named, nullptr);
  if (dest == nullptr) return printer_status::kTimeout;
  session.destination = dest->name;
  const char* reasons = c.getOption("printer-state-reasons", dest->num_options, dest->options);
  const char* accepting =
      c.getOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  const char* state = c.getOption("printer-state", dest->num_options, dest->options);
  std::uint8_t status = 0;
  if (hasReason(reasons, "media-empty") || hasReason(reasons, "media-needed")) {
    status = printer_status::kOutOfPaper;
  } else if ((accepting != nullptr && std::strcmp(accepting, "false") == 0) ||
             (state != nullptr && std::strcmp(state, "5") == 0)) {
    status = printer_status::kIoError;
  }
  c.freeDests(1, dest);
  return status;
}

// Sends the kept bytes as one raw job.
std::uint8_t sendJob(CupsSession& session) {
  const Cups& c = *cups();
  http_t* http = session.http;
  const char* name = session.destination.c_str();
  const int id = c.createJob(http, name, "dualreflex report", 0, nullptr);
  if (id == 0) return failure(session);
  if (c.startDocument(http, name, id, "report", CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
    const std::uint8_t status = failure(session);
    // The job exists without a document: take it back rather than leave it held.
    c.cancelJob(http, name, id, 0);
    return status;
  }
  if (c.writeRequestData(http, session.job.data(), session.job.size()) != HTTP_STATUS_CONTINUE) {
    const std::uint8_t status =
        session.timedOut ? printer_status::kTimeout : printer_status::kIoError;
    c.finishDocument(http, name);
    return status;
  }
  if (c.finishDocument(http, name) != IPP_STATUS_OK) return failure(session);
  return 0;
}

// A spooler that asks for a password gets none, so that it refuses the job
// at once: the library's own prompt would write on the program's screen and
// read the keys from the terminal behind the program's back, and the bound
// would end the report anyway.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// Runs `step` on a thread of its own and waits for it until the session's
// deadline: a time-out then, and the step keeps the session to itself until
// the library gives up.
std::uint8_t bounded(const std::shared_ptr<CupsSession>& session,
                     std::uint8_t (*step)(CupsSession&)) {
  struct Call {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::uint8_t status = 0;
  };
  auto call = std::make_shared<Call>();
  try {
    std::thread([call, session, step] {
      // The library keeps the callback for each thread.
      cups()->setPasswordCallback(noPassword, nullptr);
      const std::uint8_t status = step(*session);
      const std::lock_guard<std::mutex> lock(call->mutex);
      call->status = status;
      call->done = true;
      call->ended.notify_one();
    }).detach();
  } catch (const std::system_error&) {
    return printer_status::kIoError;  // no thread to be had for it
  }
  std::unique_lock<std::mutex> lock(call->mutex);
  if (!call->ended.wait_until(lock, session->deadline, [&call] { return call->done; })) {
    return printer_status::kTimeout;
  }
  return call->status;
}

}  // namespace

bool CupsPrinterPort::libraryLoaded() { return cups() != nullptr; }

std::uint8_t CupsPrinterPort::sendByte(std::uint8_t byte) {
  if (session_ == nullptr) {
    if (cups() == nullptr) return printer_status::kTimeout;  // no spooler to be had
    session_ =
        std::make_shared<CupsSession>(named_, std::chrono::steady_clock::now() + kAnswerTimeout);
    if (const std::uint8_t status = bounded(session_, checkDestination)) {
      session_.reset();
      return status;
    }
  }
  session_->job.push_back(static_cast<char>(byte));
  return 0;
}

std::uint8_t CupsPrinterPort::endJob() {
  const std::shared_ptr<CupsSession> session = std::exchange(session_, nullptr);
  if (session == nullptr || session->job.empty()) return 0;
  return bounded(session, sendJob);
}

}  // namespace dualreflex
