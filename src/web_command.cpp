// The command line in the web page, for the builder's panel: the page hands
// it an argument vector as a shell would, and gets back the bytes that the
// terminal build would write to standard output and standard error, and its
// exit status. The same option parser and the same designs run here; only the
// streams are memory and the printer is none. A chart of --plot=FILE is kept
// in memory under its name (MemoryFileSystem), where the page takes it; a
// driver file that the page gives (dualreflex_give_file) is read from there.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
// Built natively too, for its fuzzer: the entries are plain functions there.
#define EMSCRIPTEN_KEEPALIVE
#endif
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "cli/memory_files.h"
#include "cli/options.h"
#include "cli/runner.h"

namespace {

using namespace dualreflex;

// The page has no line printer: every byte times out, and the message says
// why in words.
class NoPrinter : public PrinterPort {
 public:
  std::uint8_t sendByte(std::uint8_t) override { return printer_status::kTimeout; }
  std::uint8_t endJob() override { return printer_status::kTimeout; }
};

// A stream that collects what is written to it in memory, kept there after
// the command for the page to read (not copied: a result that took most of
// the memory would leave no room for its copy). A write that finds no more
// memory fails with ENOMEM, so that the command says that memory ran out;
// what was written before it stays.
class Collected {
 public:
  Collected() = default;
  ~Collected() {
    close();
    std::free(data_);
  }
  Collected(const Collected&) = delete;
  Collected& operator=(const Collected&) = delete;
  /// A new stream, empty: what the one before collected is dropped. Null
  /// when there is no memory for it.
  std::FILE* open() {
    close();
    std::free(data_);
    data_ = nullptr;
    size_ = space_ = 0;
    stream_ = fopencookie(this, "w", cookie_io_functions_t{nullptr, write, nullptr, nullptr});
    return stream_;
  }
  /// Closes the stream: what was written is then data() and size().
  void close() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
  }
  std::FILE* stream() const { return stream_; }
  const char* data() const { return data_ ? data_ : ""; }
  std::size_t size() const { return size_; }

 private:
  static ssize_t write(void* cookie, const char* bytes, std::size_t count) {
    auto& to = *static_cast<Collected*>(cookie);
    if (count > to.space_ - to.size_) {
      constexpr std::size_t most = std::numeric_limits<std::size_t>::max();
      if (count > most - to.size_) {
        errno = ENOMEM;
        return -1;
      }
      // Half as much again, or, where that is not there, what the write needs.
      const std::size_t needed = to.size_ + count;
      std::size_t space =
          std::max(needed, to.space_ + std::min(to.space_ / 2 + 4096, most - to.space_));
      void* grown = std::realloc(to.data_, space);
      if (!grown && space != needed) grown = std::realloc(to.data_, space = needed);
      if (!grown) {
        errno = ENOMEM;
        return -1;
      }
      to.data_ = static_cast<char*>(grown);
      to.space_ = space;
    }
    std::memcpy(to.data_ + to.size_, bytes, count);
    to.size_ += count;
    return static_cast<ssize_t>(count);
  }

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t space_ = 0;
  std::FILE* stream_ = nullptr;
};

// Standard input: always at its end, as /dev/null.
ssize_t nothing(void*, char*, std::size_t) { return 0; }

// The last command's standard output and error, and the last file read back.
Collected out, err;
std::string taken;

// The files that the last command wrote, until the page takes them, and
// those given to it to read.
MemoryFileSystem files;

// The files that the page gives to be read, put in `files` for each command.
std::map<std::string, std::string> given;

}  // namespace

/// Runs the command line on `count` arguments (the program's name left out),
/// packed one after another, each ended by a NUL byte. Returns the exit
/// status; dualreflex_kept(0) and (1) then hold standard output and error.
extern "C" EMSCRIPTEN_KEEPALIVE int dualreflex_command(const char* packed, int count) {
  std::vector<std::string> arguments{"dualreflex"};
  for (int n = 0; n < count; ++n) {
    arguments.emplace_back(packed);
    packed += arguments.back().size() + 1;
  }
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  files.forget();  // the files of the command before
  for (const auto& [path, bytes] : given) files.put(path, bytes);
  int status = 0;
  try {
    if (!out.open() || !err.open()) throw std::bad_alloc();
    ParsedCommandLine parsed = parseCommandLine(static_cast<int>(arguments.size()), argv.data());
    if (parsed.options && parsed.options->designMode) {
      std::FILE* in =
          fopencookie(nullptr, "r", cookie_io_functions_t{nothing, nullptr, nullptr, nullptr});
      if (!in) throw std::bad_alloc();
      NoPrinter printer;
      const auto printerWords = [](std::uint16_t number) {
        return number == error::kDeviceTimeout ? std::string("the web page has no printer")
                                               : std::string();
      };
      status = runDesigns(*parsed.options,
                          Outlets{in, out.stream(), err.stream(), files, printer, printerWords});
      std::fclose(in);
    } else if (parsed.options) {
      // No design asked for: the dialogue is the screen's, beside the panel.
      std::fputs(usageErrorText("no design: give --vb, --f1 and --d (or --slot)").c_str(),
                 err.stream());
      status = 2;
    } else {
      std::fputs(parsed.out.c_str(), out.stream());
      std::fputs(parsed.err.c_str(), err.stream());
      status = parsed.exitStatus;
    }
  } catch (const std::bad_alloc&) {
    if (err.stream()) std::fputs("dualreflex: out of memory\n", err.stream());
    status = 1;
  }
  out.close();
  err.close();
  return status;
}

/// Takes the file that the last command wrote to `path` into
/// dualreflex_kept(2); its size, or -1 when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE int dualreflex_take_file(const char* path) {
  std::optional<std::string> file = files.take(path);
  taken = file ? std::move(*file) : std::string();
  return file ? static_cast<int>(taken.size()) : -1;
}

/// Gives the file `path` to the commands that follow to read, `size` bytes
/// at `bytes`; a size of -1 takes it away.
extern "C" EMSCRIPTEN_KEEPALIVE void dualreflex_give_file(const char* path, const char* bytes,
                                                          int size) {
  if (size < 0) {
    given.erase(path);
  } else {
    given[path] = std::string(bytes, static_cast<std::size_t>(size));
  }
}

/// The options of the command line, from its option table in the order of
/// its help: one a line, its long name, a tab and the name of its argument
/// (empty for none), for the panel's form.
extern "C" EMSCRIPTEN_KEEPALIVE const char* dualreflex_options() {
  static const std::string table = [] {
    std::string text;
    for (const OptionRow& row : optionTable()) {
      text += row.name;
      text += '\t';
      if (row.argument) text += row.argument;
      text += '\n';
    }
    return text;
  }();
  return table.c_str();
}

/// The bytes kept: 0 standard output, 1 standard error, 2 the file read back.
extern "C" EMSCRIPTEN_KEEPALIVE const char* dualreflex_kept(int which) {
  return which == 0 ? out.data() : which == 1 ? err.data() : taken.data();
}
extern "C" EMSCRIPTEN_KEEPALIVE int dualreflex_kept_size(int which) {
  return static_cast<int>(which == 0 ? out.size() : which == 1 ? err.size() : taken.size());
}
