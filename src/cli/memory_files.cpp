#include "cli/memory_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace dualreflex {

// A file of MemoryFileSystem being written: its bytes in a memory stream,
// kept under the target's name on commit.
class MemoryFile : public ReplacingFile {
 public:
  MemoryFile(MemoryFileSystem& files, std::string target)
      : files_(files), target_(std::move(target)), stream_(open_memstream(&data_, &size_)) {}
  ~MemoryFile() override {
    if (stream_ != nullptr) std::fclose(stream_);
    std::free(data_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::FILE* stream() const override { return stream_; }
  Status commit() override {
    errno = 0;
    const bool failed = std::fflush(stream_) != 0 || std::ferror(stream_);
    const int why = errno != 0 ? errno : EIO;
    std::fclose(stream_);
    stream_ = nullptr;
    if (failed) return deviceFailure(std::strerror(why));
    files_.files_[target_] = data_ != nullptr ? std::string(data_, size_) : std::string();
    return {};
  }

  bool opened() const { return stream_ != nullptr; }

 private:
  MemoryFileSystem& files_;
  std::string target_;
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_;
};

namespace {

// Where `path` lies: 0 when it names a file of a folder that is there (the
// current one, /tmp or /), ENOENT in any other folder, EISDIR when it names
// one of those folders itself (".", "./", "..", "/tmp", "/tmp/"), ENOTDIR
// when it goes on through a file (`files` holds it: "driver.txt/",
// "driver.txt/x"), as a disk answers. Its folders are walked as a disk walks
// them: "." and runs of slashes change nothing, ".." goes up from /tmp to /
// and stays at /, and a folder that is not there, or a file, ends the walk
// ("/tmp/./x" and "/tmp/../tmp/x" are files of /tmp, "nodir/../x" is not;
// the current folder's parent is none of the page's). A file that the walk
// meets is known by the path so far or by its name in its folder ("x",
// "/tmp/x"), so that "./x/" goes through the file "x".
int placeOf(const std::string& path, const std::map<std::string, std::string>& files) {
  enum class Folder { root, tmp, current, missing };
  Folder folder = !path.empty() && path.front() == '/' ? Folder::root : Folder::current;
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string::npos
                                    ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
  const std::string_view folders =
      slash == std::string::npos ? std::string_view() : std::string_view(path).substr(0, slash);
  for (std::size_t at = 0; at < folders.size();) {
    const std::size_t end = std::min(folders.find('/', at), folders.size());
    const std::string_view step = folders.substr(at, end - at);
    at = end + 1;
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      folder = folder == Folder::root || folder == Folder::tmp ? Folder::root : Folder::missing;
    } else if (folder == Folder::root && step == "tmp") {
      folder = Folder::tmp;
    } else if (folder == Folder::missing) {
      return ENOENT;
    } else {
      std::string named = folder == Folder::tmp ? "/tmp/" : folder == Folder::root ? "/" : "";
      named += step;
      const bool isFile =
          files.count(std::string(folders.substr(0, end))) != 0 || files.count(named) != 0;
      if (isFile) return ENOTDIR;
      folder = Folder::missing;
    }
  }
  if (folder == Folder::missing) return ENOENT;
  if (folder == Folder::root && name == "tmp") return EISDIR;
  return name.empty() || name == "." || name == ".." ? EISDIR : 0;
}

}  // namespace

Result<std::unique_ptr<ReplacingFile>> MemoryFileSystem::replace(const std::string& path) {
  if (const int why = placeOf(path, files_); why != 0) return deviceFailure(std::strerror(why));
  auto file = std::make_unique<MemoryFile>(*this, path);
  if (!file->opened()) return deviceFailure(std::strerror(errno));
  return std::unique_ptr<ReplacingFile>(std::move(file));
}

namespace {

// A file being read: its own copy of the bytes, and how far.
struct Reading {
  std::string bytes;
  std::size_t at = 0;
};

ssize_t readSome(void* cookie, char* to, std::size_t size) {
  auto& reading = *static_cast<Reading*>(cookie);
  const std::size_t count = std::min(size, reading.bytes.size() - reading.at);
  std::memcpy(to, reading.bytes.data() + reading.at, count);
  reading.at += count;
  return static_cast<ssize_t>(count);
}

int closeReading(void* cookie) {
  delete static_cast<Reading*>(cookie);
  return 0;
}

}  // namespace

// (Without a file system, std::fopen in the web page would hand back
// standard input: the bytes are read from memory.)
Result<InputFile> MemoryFileSystem::openToRead(const std::string& path) {
  if (const int why = placeOf(path, files_); why == EISDIR || why == ENOTDIR) {
    return deviceFailure(cannotReadWords(why));
  }
  const auto found = files_.find(path);
  if (found == files_.end()) return deviceFailure(cannotReadWords(ENOENT));
  auto reading = std::make_unique<Reading>(Reading{found->second});
  std::FILE* file = fopencookie(reading.get(), "r",
                                cookie_io_functions_t{readSome, nullptr, nullptr, closeReading});
  if (file == nullptr) return deviceFailure(cannotReadWords(errno));
  reading.release();  // the stream's own now
  return InputFile(file, &std::fclose);
}

std::optional<std::string> MemoryFileSystem::take(const std::string& path) {
  const auto found = files_.find(path);
  if (found == files_.end()) return std::nullopt;
  std::string bytes = std::move(found->second);
  files_.erase(found);
  return bytes;
}

}  // namespace dualreflex
