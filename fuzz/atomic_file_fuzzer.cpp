// The atomic file writer in a folder of its own: the input's first byte
// chooses what the run does, the next ones name the target (letters, digits,
// '.', '-', '_' only, so every file stays in the folder; names too long for
// the file system included), the rest is the bytes. A committed file holds
// the bytes and the mode it had; an uncommitted one leaves the target as it
// was; either way no temporary file stays.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/atomic_file.h"
#include "fuzz_support.h"

using namespace dualreflex;
using dualreflex::fuzz::check;

namespace {

const std::string& folder() {
  static const std::string path = [] {
    char name[] = "/tmp/dualreflex-atomic-fuzz-XXXXXX";
    check(::mkdtemp(name) != nullptr, "mkdtemp");
    return std::string(name);
  }();
  return path;
}

int filesBesides(const std::string& keep);

// The folder goes when the run ends.
void removeFolder() {
  filesBesides("");
  ::rmdir(folder().c_str());
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The folder's files; each but `keep` removed, so that each run starts afresh.
int filesBesides(const std::string& keep) {
  int others = 0;
  DIR* d = ::opendir(folder().c_str());
  check(d != nullptr, "opendir");
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || name == keep) continue;
    ++others;
    ::unlink((folder() + "/" + name).c_str());
  }
  ::closedir(d);
  return others;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t what = data[0];
  const std::size_t nameLength = data[1] % 64 == 0 ? 300 : data[1] % 64;  // 300: beyond NAME_MAX
  std::string name;
  std::size_t at = 2;
  for (; at < size && name.size() < nameLength; ++at) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789._-";
    name += kLetters[data[at] % (sizeof kLetters - 1)];
  }
  while (name.size() < nameLength) name += 'n';
  if (name == "." || name == "..") name = "dots";
  const std::string_view bytes(reinterpret_cast<const char*>(data) + at, size - at);
  const std::string target = folder() + "/" + name;
  const bool existed = (what & 1) != 0, commit = (what & 2) != 0;
  const mode_t mode = (what & 4) != 0 ? 0600 : 0644;

  static const bool once = [] { return std::atexit(removeFolder) == 0; }();
  check(once, "atexit");
  filesBesides("");
  static const std::string kOld = "old contents\n";
  if (existed) {
    if (std::FILE* f = std::fopen(target.c_str(), "wb")) {
      std::fputs(kOld.c_str(), f);
      std::fclose(f);
      ::chmod(target.c_str(), mode);
    }
  }
  struct stat before {};
  const bool there = ::stat(target.c_str(), &before) == 0;

  {
    auto opened = AtomicFile::open(target);
    if (!opened) {
      const std::string& error = opened.failure().message;
      check(!error.empty(), "a file that cannot be opened says why");
      check(name.size() > 255, "a file of a short name opens in a writable folder", error);
      filesBesides("");
      return 0;
    }
    std::unique_ptr<AtomicFile>& file = *opened;
    std::fwrite(bytes.data(), 1, bytes.size(), file->stream());
    if (commit) {
      // A name too long for the file system is found out at the rename.
      const Status committed = file->commit();
      const std::string error = committed ? std::string() : committed.failure().message;
      check(committed.ok() == (name.size() <= 255), "a commit to a writable folder succeeds",
            error);
      check(committed.ok() || !error.empty(), "a commit that failed says why", error);
    }
  }
  struct stat after {};
  if (commit && name.size() <= 255) {
    check(contents(target) == bytes, "a committed file holds the bytes written");
    check(::stat(target.c_str(), &after) == 0, "stat");
    if (there)
      check((after.st_mode & 0777) == (before.st_mode & 0777), "a replaced file keeps its mode");
  } else if (there) {
    check(contents(target) == kOld, "an uncommitted file leaves the target as it was");
  } else {
    check(::stat(target.c_str(), &after) != 0, "an uncommitted new file is not there");
  }
  check(filesBesides(name) == 0, "no temporary file stays");
  return 0;
}
