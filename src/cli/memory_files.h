#pragma once
// The files that the command line writes in the web page (-o, --report,
// --plot=FILE): the module has no file system, so an AtomicFile there
// collects its bytes in memory, and commit() keeps them under the file's
// name until the page takes them. The files it reads (--driver FILE,
// --batch FILE) are those that the page gives it.
#include <optional>
#include <string>

namespace dualreflex {

/// The bytes committed to `path`, which are forgotten then; none when
/// nothing was committed there.
std::optional<std::string> takeMemoryFile(const std::string& path);
/// Forgets every committed file.
void forgetMemoryFiles();
/// Gives the file `path` to be read (openInputFile) with `bytes`, or, with
/// none, takes it away.
void giveMemoryFile(const std::string& path, std::optional<std::string> bytes);

}  // namespace dualreflex
