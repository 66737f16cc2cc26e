#include "cli/memory_files.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "cli/atomic_file.h"

namespace dualreflex {

namespace {

// The files committed, by name.
std::map<std::string, std::string>& committed() {
  static std::map<std::string, std::string> files;
  return files;
}

// The bytes written so far to each file not yet done, by its stream.
std::map<std::FILE*, std::unique_ptr<std::string>>& pending() {
  static std::map<std::FILE*, std::unique_ptr<std::string>> bytes;
  return bytes;
}

ssize_t append(void* bytes, const char* data, std::size_t size) {
  static_cast<std::string*>(bytes)->append(data, size);
  return static_cast<ssize_t>(size);
}

}  // namespace

std::optional<std::string> takeMemoryFile(const std::string& path) {
  const auto found = committed().find(path);
  if (found == committed().end()) return std::nullopt;
  std::string bytes = std::move(found->second);
  committed().erase(found);
  return bytes;
}

void forgetMemoryFiles() { committed().clear(); }

std::unique_ptr<AtomicFile> AtomicFile::open(const std::string& path, std::string& error) {
  std::unique_ptr<AtomicFile> file(new AtomicFile);
  auto bytes = std::make_unique<std::string>();
  file->stream_ = fopencookie(bytes.get(), "w", cookie_io_functions_t{nullptr, append, nullptr, nullptr});
  if (!file->stream_) {
    error = std::strerror(errno);
    return nullptr;
  }
  file->target_ = path;
  pending()[file->stream_] = std::move(bytes);
  return file;
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
  if (!stream_) return;
  // The bytes stay until the stream has closed: closing flushes into them.
  const auto bytes = pending().extract(stream_);
  std::fclose(stream_);
  stream_ = nullptr;
}

bool AtomicFile::commit(std::string& error) {
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
    error = std::strerror(errno ? errno : EIO);
    discard();
    return false;
  }
  committed()[target_] = std::move(*pending()[stream_]);
  discard();
  return true;
}

}  // namespace dualreflex
