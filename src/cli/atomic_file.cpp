#include "cli/atomic_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

namespace dualreflex {

namespace {

// The temporary file's name in the target's folder: short and of one length,
// so that it fits wherever the target's own name fits.
constexpr char kTemporaryPrefix[] = ".dualreflex-";
constexpr int kRandomLetters = 6;
constexpr std::size_t kTemporaryNameSize = sizeof kTemporaryPrefix + kRandomLetters;

// The temporary files that a signal must remove, by their folder's
// descriptor and their name: written before the flag is set, read by the
// handler only after it sees the flag.
struct Pending {
  std::atomic<bool> used{false};
  int folder = -1;
  char name[kTemporaryNameSize];
};
Pending pending[4];

// Every signal whose default action ends the program (all but SIGKILL, which
// cannot be caught): a user's, a terminal's, a limit's, a fault's.
const std::vector<int>& endingSignals() {
  static const std::vector<int> signals = [] {
    std::vector<int> all = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                            SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                            SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS};
#ifdef SIGSTKFLT
    all.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
    all.push_back(SIGPWR);
#endif
#ifdef SIGRTMIN
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) all.push_back(s);
#endif
    return all;
  }();
  return signals;
}

void onSignal(int signal) {
  for (Pending& p : pending)
    if (p.used.load()) ::unlinkat(p.folder, p.name, 0);
  // Installed with SA_RESETHAND: raised again, the signal does what it would
  // have done without the program once the handler returns.
  ::raise(signal);
}

// Before each temporary file, for the signals still at their default:
// signals that the parent left ignored (nohup, or SIGPIPE as main() ignores
// it) stay ignored, and handlers of others stay theirs.
void installHandlers() {
  for (const int s : endingSignals()) {
    struct sigaction old {};
    if (::sigaction(s, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 ||
        old.sa_handler != SIG_DFL)
      continue;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(s, &action, nullptr);
  }
}

// Blocks the signals of endingSignals() while a temporary file is made and
// recorded, so that none is left behind between the two.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : endingSignals()) sigaddset(&set, s);
    ::sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

// Makes a new file of a name not yet taken in `folder`, readable and
// writable by its owner only until the commit gives it its permissions; its
// descriptor, or -1 with errno.
int makeTemporary(int folder, char (&name)[kTemporaryNameSize]) {
  constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::minstd_rand random = [] {
    std::uint32_t seed = 0;
#ifdef DUALREFLEX_HAVE_GETRANDOM
    if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed))
#else
    // Where there is no getrandom (WebAssembly), its older form.
    if (::getentropy(&seed, sizeof seed) != 0)
#endif
      seed = static_cast<std::uint32_t>(::getpid()) ^ static_cast<std::uint32_t>(::time(nullptr));
    return std::minstd_rand(seed);
  }();
  std::memcpy(name, kTemporaryPrefix, sizeof kTemporaryPrefix - 1);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    for (int i = 0; i < kRandomLetters; ++i)
      name[sizeof kTemporaryPrefix - 1 + i] = kLetters[random() % (sizeof kLetters - 1)];
    name[kTemporaryNameSize - 1] = '\0';
    const int fd = ::openat(folder, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;  // errno is EEXIST
}

// The system's words for `number`, as the file's failure.
Failure failureOf(int number) { return deviceFailure(std::strerror(number)); }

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

Result<std::unique_ptr<AtomicFile>> AtomicFile::open(const std::string& path) {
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
    if (file->stream_ == nullptr) return failureOf(errno);
    return file;
  }

  installHandlers();
  int slot = -1;
  for (int i = 0; i < static_cast<int>(std::size(pending)); ++i)
    if (!pending[i].used.load()) slot = i;
  if (slot < 0) return failureOf(EMFILE);
  // Opened for reading, so that the rename can be synced; a folder that may
  // be written but not read is held by its path alone.
  const std::string folder = folderOf(file->target_);
  file->folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (file->folder_ < 0 && errno == EACCES)
    file->folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (file->folder_ < 0) return failureOf(errno);
  SignalsHeld held;
  Pending& record = pending[slot];
  const int fd = makeTemporary(file->folder_, record.name);
  if (fd < 0) return failureOf(errno);
  record.folder = file->folder_;
  record.used.store(true);
  file->slot_ = slot;
  file->temporary_ = record.name;
  file->stream_ = ::fdopen(fd, "wb");
  if (file->stream_ == nullptr) {
    Failure failure = failureOf(errno);
    ::close(fd);
    file->discard();
    return failure;
  }
  return file;
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
  temporary_.clear();
  if (slot_ >= 0) pending[slot_].used.store(false);
  slot_ = -1;
  if (folder_ >= 0) ::close(folder_);
  folder_ = -1;
}

Status AtomicFile::commit() {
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
    if (::renameat(folder_, temporary_.c_str(), folder_, baseOf(target_).c_str()) != 0) {
      failure = errno;
    } else {
      temporary_.clear();
      // The rename itself to disk; a folder that cannot be synced is no fault.
      ::fsync(folder_);
    }
  }
  discard();
  if (failure != 0) return failureOf(failure);
  return {};
}

Result<std::unique_ptr<ReplacingFile>> DiskFileSystem::replace(const std::string& path) {
  auto file = AtomicFile::open(path);
  if (!file) return std::move(file).failure();
  return std::unique_ptr<ReplacingFile>(std::move(*file));
}

namespace {

// Whether a writer of the FIFO `fd` sent its first bytes, or its end,
// within kLongestWaitForWriter; false, with errno set, when none did.
bool writerCame(int fd) {
  pollfd ready{fd, POLLIN, 0};
  int got;
  do {
    got = ::poll(&ready, 1, kLongestWaitForWriter * 1000);
  } while (got < 0 && errno == EINTR);
  if (got == 0) errno = ETIMEDOUT;
  return got > 0;
}

}  // namespace

// Opened without waiting, as a FIFO's open waits for a writer that may
// never come; a FIFO then waits for its writer a while, not for ever. Once
// open, the reads wait for the writer's bytes as a pipe's do.
Result<InputFile> DiskFileSystem::openToRead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return deviceFailure(cannotReadWords(errno));
  struct stat status;
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &status) != 0 || (S_ISFIFO(status.st_mode) && !writerCame(fd)) || flags == -1 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    Failure failure = deviceFailure(cannotReadWords(errno));
    ::close(fd);
    return failure;
  }
  std::FILE* const stream = ::fdopen(fd, "rb");
  if (stream == nullptr) {
    Failure failure = deviceFailure(cannotReadWords(errno));
    ::close(fd);
    return failure;
  }
  return InputFile(stream, &std::fclose);
}

namespace {

// A link to nowhere stands for the file it names, which writing it makes:
// the path of that file, the links followed; `path` itself otherwise.
std::string madeThrough(std::string path) {
  struct stat status;
  for (int links = 0; links < 40; ++links) {
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode) ||
        ::stat(path.c_str(), &status) == 0)
      return path;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    if (length <= 0) return path;
    const std::string named(target, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    path =
        named[0] == '/' || slash == std::string::npos ? named : path.substr(0, slash + 1) + named;
  }
  return path;
}

}  // namespace

bool DiskFileSystem::sameFile(const std::string& givenA, const std::string& givenB) {
  const std::string a = madeThrough(givenA), b = madeThrough(givenB);
  struct stat first, second;
  const bool aThere = ::stat(a.c_str(), &first) == 0;
  const bool bThere = ::stat(b.c_str(), &second) == 0;
  if (aThere && bThere)
    return S_ISREG(first.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  if (aThere || bThere) return false;
  if (a == b) return true;
  // Files still to be made: the same name in the same folder ("x", "./x").
  const auto split = [](const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::pair<std::string, std::string>(".", path);
    return std::pair<std::string, std::string>(path.substr(0, slash + 1), path.substr(slash + 1));
  };
  const auto [aFolder, aName] = split(a);
  const auto [bFolder, bName] = split(b);
  if (aName.empty() || aName != bName || ::stat(aFolder.c_str(), &first) != 0 ||
      ::stat(bFolder.c_str(), &second) != 0)
    return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace dualreflex
