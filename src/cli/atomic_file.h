#pragma once
// A file replaced whole or not at all, for the command line's results, report
// and chart files. The bytes go to a temporary file in the target's own
// folder (so that the rename cannot cross file systems), named
// .dualreflex-XXXXXX and reached through the folder's descriptor, so that it
// fits wherever the target fits, however long the target's name or path;
// commit() flushes and syncs it and renames it over the target. Without a
// commit -- a failed write, a design that stopped, or any signal whose
// default action ends the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGALRM, SIGXFSZ, a fault, ...; all but SIGKILL) -- the temporary file is
// removed and the target is as it was; the signal then ends the program as
// it would have. Signals that were ignored or handled when the file was
// opened (SIGPIPE, which the program ignores) are left as they were.
#include <cstdio>
#include <memory>
#include <string>

namespace dualreflex {

class AtomicFile {
 public:
  /// Starts the file that will replace `path`; empty, with the reason in
  /// `error`, when no temporary file can be made there. A target that exists
  /// and is no regular file (/dev/null, a pipe, a terminal) is written
  /// directly: there is nothing to replace. A symbolic link is followed.
  static std::unique_ptr<AtomicFile> open(const std::string& path, std::string& error);
  /// Removes the temporary file unless it was committed.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  /// Where the bytes go.
  std::FILE* stream() const { return stream_; }
  /// Flushes, syncs and renames the temporary file over the target, with the
  /// target's permissions (or those a new file gets). False, with the reason
  /// in `error`, when a write or any step failed; the target is as it was
  /// then and the temporary file is gone.
  bool commit(std::string& error);

 private:
  AtomicFile() = default;
  void discard();

  std::FILE* stream_ = nullptr;
  std::string target_;
  // (The web page's files are memory, which has none of these.)
  [[maybe_unused]] int folder_ = -1;  // the target's folder, open while there is a temporary file
  std::string temporary_;             // its name in the folder; empty when the target is written directly
  [[maybe_unused]] unsigned mode_ = 0;
  [[maybe_unused]] int slot_ = -1;  // the signal handler's record of the temporary file
};

// The file system's other two uses by the command line, beside AtomicFile
// in atomic_file.cpp and, in the web page (which has no file system), in
// memory_files.cpp.

/// Opens `path` (--batch FILE, --driver FILE) to read, as std::fopen "rb"
/// does: null, with errno set, when it cannot be read. The web page has no
/// file to read (ENOENT).
std::FILE* openInputFile(const std::string& path);

/// Whether two paths of the outputs (-o, --report, --plot=FILE) name one
/// regular file: the same text, or the same file by another name (a link,
/// "./"). Devices and pipes are written directly and may take several
/// outputs. In the web page, a file is its name.
bool sameRegularFile(const std::string& a, const std::string& b);

}  // namespace dualreflex
