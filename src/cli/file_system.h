#pragma once
// The files of the command line: those it replaces whole or not at all (-o,
// --report, --plot=FILE), those it reads (--batch FILE, --driver FILE), and
// whether two paths name one file. Abstract so that the web page, which has
// no file system, and the runner's tests can hand in memory. The machine's
// is DiskFileSystem (atomic_file.h, with the AtomicFile it replaces files
// by); the memory one is MemoryFileSystem (memory_files.h). A call that
// fails gives a device Failure of the system's words, which the caller
// makes its message of (what, and which file).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cli/failure.h"

namespace dualreflex {

/// A file being written that replaces its target when committed, and
/// leaves the target as it was otherwise.
class ReplacingFile {
 public:
  /// Without a commit, the bytes are dropped and the target stays.
  virtual ~ReplacingFile() = default;
  /// Where the bytes go.
  virtual std::FILE* stream() const = 0;
  /// Puts the bytes in the target's place; the system's words when a write
  /// or any step failed (the target then stays).
  virtual Status commit() = 0;
};

using InputFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

/// How long a FIFO to read waits for its writer, in seconds.
inline constexpr int kLongestWaitForWriter = 10;

/// Why a file could not be read, from errno: the system's words, or for a
/// FIFO, that nothing came from a writer in time.
inline std::string cannotReadWords(int error) {
  if (error == ETIMEDOUT)
    return "no writer sent anything within " + std::to_string(kLongestWaitForWriter) + " seconds";
  return std::strerror(error);
}

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// Starts the file that will replace `path`; the system's words when it
  /// cannot be made.
  virtual Result<std::unique_ptr<ReplacingFile>> replace(const std::string& path) = 0;
  /// Opens `path` to read, as std::fopen "rb" does; the system's words
  /// (cannotReadWords) when it cannot be read. A FIFO whose writer (if any)
  /// sends nothing, not even its end, within kLongestWaitForWriter seconds
  /// cannot be (ETIMEDOUT): no writer may ever come.
  virtual Result<InputFile> openToRead(const std::string& path) = 0;
  /// Whether two paths of the outputs name one file that one of them would
  /// lose: the same text, or the same file by another name (a link, "./").
  virtual bool sameFile(const std::string& a, const std::string& b) = 0;
};

}  // namespace dualreflex
