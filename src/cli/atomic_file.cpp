#include "cli/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace dualreflex {

namespace {

// The temporary files that a signal must remove: written before the flag is
// set, read by the handler only after it sees the flag.
struct Pending {
  std::atomic<bool> used{false};
  char path[PATH_MAX];
};
Pending pending[4];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void onSignal(int signal) {
  for (Pending& p : pending)
    if (p.used.load()) ::unlink(p.path);
  // Installed with SA_RESETHAND: raised again, the signal does what it would
  // have done without the program once the handler returns.
  ::raise(signal);
}

// Once, before the first temporary file: signals that the parent left
// ignored (nohup) stay ignored, and handlers of others stay theirs.
void installHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int s : kSignals) {
    struct sigaction old {};
    if (::sigaction(s, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(s, &action, nullptr);
  }
}

// Blocks the signals of kSignals while a temporary file is made and recorded,
// so that none is left behind between the two.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kSignals) sigaddset(&set, s);
    ::sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

std::string words(int number) { return std::strerror(number); }

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The permissions that a new file gets: 0666 less the umask.
unsigned newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::unique_ptr<AtomicFile> AtomicFile::open(const std::string& path, std::string& error) {
  std::unique_ptr<AtomicFile> file(new AtomicFile);
  file->target_ = path;
  file->mode_ = newFileMode();
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) file->target_ = resolved;
  }
  bool direct = false;
  if (::stat(file->target_.c_str(), &status) == 0) {
    direct = !S_ISREG(status.st_mode);
    file->mode_ = status.st_mode & 07777;
  } else if (::lstat(file->target_.c_str(), &status) == 0) {
    direct = true;  // a link to nowhere: writing makes the file it names
  }
  if (direct) {
    file->stream_ = std::fopen(file->target_.c_str(), "wb");
    if (file->stream_ == nullptr) {
      error = words(errno);
      return nullptr;
    }
    return file;
  }

  installHandlers();
  std::string name = folderOf(file->target_) + "/." + baseOf(file->target_) + ".XXXXXX";
  int slot = -1;
  for (int i = 0; i < static_cast<int>(std::size(pending)); ++i)
    if (!pending[i].used.load()) slot = i;
  if (slot < 0 || name.size() >= PATH_MAX) {
    error = words(ENAMETOOLONG);
    return nullptr;
  }
  SignalsHeld held;
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = words(errno);
    return nullptr;
  }
  std::memcpy(pending[slot].path, name.c_str(), name.size() + 1);
  pending[slot].used.store(true);
  file->slot_ = slot;
  file->temporary_ = name;
  file->stream_ = ::fdopen(fd, "wb");
  if (file->stream_ == nullptr) {
    error = words(errno);
    ::close(fd);
    file->discard();
    return nullptr;
  }
  return file;
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  if (slot_ >= 0) pending[slot_].used.store(false);
  slot_ = -1;
}

bool AtomicFile::commit(std::string& error) {
  int failure = 0;
  errno = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) failure = errno != 0 ? errno : EIO;
  if (failure == 0 && !temporary_.empty()) {
    const int fd = ::fileno(stream_);
    if (::fsync(fd) != 0 && errno != EINVAL) failure = errno;
    if (failure == 0 && ::fchmod(fd, mode_) != 0) failure = errno;
  }
  std::FILE* stream = stream_;
  stream_ = nullptr;
  if (std::fclose(stream) != 0 && failure == 0) failure = errno;
  if (failure == 0 && !temporary_.empty()) {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      failure = errno;
    } else {
      temporary_.clear();
      // The rename itself to disk; a folder that cannot be synced is no fault.
      const int folder = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
      }
    }
  }
  discard();
  if (failure != 0) error = words(failure);
  return failure == 0;
}

}  // namespace dualreflex
