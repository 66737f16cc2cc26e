#pragma once
// The files that the command line writes in the web page (-o, --report,
// --plot=FILE): the module has no file system, so an AtomicFile there
// collects its bytes in memory, and commit() keeps them under the file's
// name until the page takes them.
#include <optional>
#include <string>

namespace dualreflex {

/// The bytes committed to `path`, which are forgotten then; none when
/// nothing was committed there.
std::optional<std::string> takeMemoryFile(const std::string& path);
/// Forgets every committed file.
void forgetMemoryFiles();

}  // namespace dualreflex
