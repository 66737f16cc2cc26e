#pragma once
// Files in memory, for the web page (the module has no file system) and the
// runner's tests: a file replaced by the command line (-o, --report,
// --plot=FILE) is kept under its name when committed, until taken; a file to
// read (--batch FILE, --driver FILE) is one put there first (the page's
// driver files). A file is its name: "x" and "./x" are two. Its folders are
// the current one and /tmp, both empty to begin with: as on a disk, a file
// in a folder that is not there (-o nodir/x) cannot be written, nor one that
// is a folder's name (-o ., -o /tmp); "." and ".." lead through the folders
// as on a disk (-o /tmp/./x is a file of /tmp).
#include <map>
#include <optional>
#include <string>

#include "cli/file_system.h"

namespace dualreflex {

class MemoryFileSystem : public FileSystem {
 public:
  /// A file of the current folder or /tmp; ENOENT's words in any other
  /// folder, EISDIR's for the name of a folder itself, ENOTDIR's for a path
  /// on through a file ("x/", "x/y" with the file "x").
  Result<std::unique_ptr<ReplacingFile>> replace(const std::string& path) override;
  /// A file put or committed; ENOENT's words for any other, EISDIR's for
  /// the name of a folder, ENOTDIR's for a path on through a file.
  Result<InputFile> openToRead(const std::string& path) override;
  bool sameFile(const std::string& a, const std::string& b) override { return a == b; }

  /// Makes `path` a file of `bytes`, as a file that was there before the run.
  void put(const std::string& path, std::string bytes) { files_[path] = std::move(bytes); }
  /// The bytes of `path`, which is forgotten then; none when there is no
  /// such file.
  std::optional<std::string> take(const std::string& path);
  /// Whether any file is there (put, or committed and not yet taken).
  bool holdsFiles() const { return !files_.empty(); }
  /// Forgets every file.
  void forget() { files_.clear(); }

 private:
  friend class MemoryFile;
  std::map<std::string, std::string> files_;
};

}  // namespace dualreflex
