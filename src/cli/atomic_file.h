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

#include "cli/failure.h"
#include "cli/file_system.h"

namespace dualreflex {

class AtomicFile : public ReplacingFile {
 public:
  /// Starts the file that will replace `path`; the reason when no
  /// temporary file can be made there. A target that exists and is no
  /// regular file (/dev/null, a pipe, a terminal) is written directly:
  /// there is nothing to replace. A symbolic link is followed.
  static Result<std::unique_ptr<AtomicFile>> open(const std::string& path);
  /// Removes the temporary file unless it was committed.
  ~AtomicFile() override;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  /// Where the bytes go.
  std::FILE* stream() const override { return stream_; }
  /// Flushes, syncs and renames the temporary file over the target, with the
  /// target's permissions (or those a new file gets). The reason when a
  /// write or any step failed; the target is as it was then and the
  /// temporary file is gone.
  Status commit() override;

 private:
  AtomicFile() = default;
  void discard();

  std::FILE* stream_ = nullptr;
  std::string target_;
  int folder_ = -1;        // the target's folder, open while there is a temporary file
  std::string temporary_;  // its name in the folder; empty when the target is written directly
  unsigned mode_ = 0;
  int slot_ = -1;  // the signal handler's record of the temporary file
};

/// The machine's files: AtomicFile for those replaced, std::fopen for
/// those read, and the same file told by its device and inode.
class DiskFileSystem : public FileSystem {
 public:
  Result<std::unique_ptr<ReplacingFile>> replace(const std::string& path) override;
  Result<InputFile> openToRead(const std::string& path) override;
  /// The same text, or the same regular file by another name (a link,
  /// "./"); devices and pipes are written directly and may take several
  /// outputs.
  bool sameFile(const std::string& a, const std::string& b) override;
};

}  // namespace dualreflex
