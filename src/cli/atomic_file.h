#pragma once
// A file replaced whole or not at all, for the command line's results and
// report files. The bytes go to a temporary file in the target's own folder
// (so that the rename cannot cross file systems); commit() flushes and syncs
// it and renames it over the target. Without a commit -- a failed write, a
// design that stopped, SIGINT, SIGTERM, SIGHUP or SIGQUIT -- the temporary
// file is removed and the target is as it was.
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
  std::string temporary_;  // empty when the target is written directly
  unsigned mode_ = 0;
  int slot_ = -1;  // the signal handler's record of the temporary file
};

}  // namespace dualreflex
