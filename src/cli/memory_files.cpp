#include "cli/memory_files.h"

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "cli/atomic_file.h"

namespace dualreflex {

namespace {

// The files committed, by name (a command writes three at most).
std::vector<std::pair<std::string, std::string>>& committed() {
  static std::vector<std::pair<std::string, std::string>> files;
  return files;
}

// The bytes written so far to each file not yet done, by its stream.
std::vector<std::pair<std::FILE*, std::unique_ptr<std::string>>>& pending() {
  static std::vector<std::pair<std::FILE*, std::unique_ptr<std::string>>> bytes;
  return bytes;
}

template <typename Pairs, typename Key>
auto find(Pairs& pairs, const Key& key) {
  return std::find_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == key; });
}

// The files given to be read, by name.
std::vector<std::pair<std::string, std::string>>& given() {
  static std::vector<std::pair<std::string, std::string>> files;
  return files;
}

// An empty file's reads (fmemopen takes no empty buffer).
ssize_t nothing(void*, char*, std::size_t) { return 0; }

ssize_t append(void* bytes, const char* data, std::size_t size) {
  static_cast<std::string*>(bytes)->append(data, size);
  return static_cast<ssize_t>(size);
}

}  // namespace

std::optional<std::string> takeMemoryFile(const std::string& path) {
  const auto found = find(committed(), path);
  if (found == committed().end()) return std::nullopt;
  std::string bytes = std::move(found->second);
  committed().erase(found);
  return bytes;
}

void forgetMemoryFiles() { committed().clear(); }

std::unique_ptr<AtomicFile> AtomicFile::open(const std::string& path, std::string& error) {
  // The page's folder is an empty one, beside /tmp: a file in a folder that
  // is not there cannot be written, as on the terminal.
  if (const std::size_t slash = path.rfind('/'); slash != std::string::npos) {
    const std::string folder = path.substr(0, slash);
    if (!folder.empty() && folder != "." && folder != "/tmp") {
      error = std::strerror(ENOENT);
      return nullptr;
    }
  }
  std::unique_ptr<AtomicFile> file(new AtomicFile);
  auto bytes = std::make_unique<std::string>();
  file->stream_ = fopencookie(bytes.get(), "w", cookie_io_functions_t{nullptr, append, nullptr, nullptr});
  if (!file->stream_) {
    error = std::strerror(errno);
    return nullptr;
  }
  file->target_ = path;
  pending().emplace_back(file->stream_, std::move(bytes));
  return file;
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
  if (!stream_) return;
  // The bytes stay until the stream has closed: closing flushes into them.
  const auto found = find(pending(), stream_);
  const std::unique_ptr<std::string> bytes = std::move(found->second);
  pending().erase(found);
  std::fclose(stream_);
  stream_ = nullptr;
}

bool AtomicFile::commit(std::string& error) {
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
    error = std::strerror(errno ? errno : EIO);
    discard();
    return false;
  }
  std::string bytes = std::move(*find(pending(), stream_)->second);
  discard();
  if (const auto found = find(committed(), target_); found != committed().end()) committed().erase(found);
  committed().emplace_back(target_, std::move(bytes));
  return true;
}

void giveMemoryFile(const std::string& path, std::optional<std::string> bytes) {
  auto& files = given();
  if (const auto found = find(files, path); found != files.end()) files.erase(found);
  if (bytes) files.emplace_back(path, std::move(*bytes));
}

// The page has no files but those it writes, which it takes away, and those
// it gives to be read. (Without a file system, std::fopen would hand back
// standard input.)
std::FILE* openInputFile(const std::string& path) {
  const auto found = find(given(), path);
  if (found == given().end()) {
    errno = ENOENT;
    return nullptr;
  }
  std::string& bytes = found->second;
  if (bytes.empty()) return fopencookie(nullptr, "r", cookie_io_functions_t{nothing, nullptr, nullptr, nullptr});
  return fmemopen(bytes.data(), bytes.size(), "r");
}

// A file is its name, as takeMemoryFile finds it.
bool sameRegularFile(const std::string& a, const std::string& b) { return a == b; }

}  // namespace dualreflex
