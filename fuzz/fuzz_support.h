#pragma once
// What the harnesses share: streams in memory in place of the standard ones,
// and a check that stops the run with its words (libFuzzer keeps the input).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "printer/printer_port.h"

namespace dualreflex::fuzz {

/// Stops the run when `holds` is false: the input broke a rule of the program.
inline void check(bool holds, const char* rule, std::string_view detail = {}) {
  if (holds) return;
  std::fprintf(stderr, "rule broken: %s\n%.*s\n", rule, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

/// Stops the run when a message would put a control character on the
/// terminal: every text from outside is shown with visible escapes. Only the
/// line ends of the messages themselves are controls.
inline void checkNoControls(std::string_view messages) {
  check(invalidUtf8At(messages) == std::string_view::npos, "a message is UTF-8", messages);
  forEachCharacter(messages, [&](char32_t c) {
    check(c == '\n' || !(c < 0x20 || (c >= 0x7F && c <= 0x9F)), "no control character in a message",
          messages);
  });
}

/// A stream that reads `bytes` (which must outlive it).
class InputStream {
 public:
  explicit InputStream(std::string_view bytes) {
    // fmemopen takes no empty buffer everywhere: one byte of it, read as none.
    static char empty[1];
    file_ = bytes.empty() ? ::fmemopen(empty, 1, "r")
                          : ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
    check(file_ != nullptr, "fmemopen");
    if (bytes.empty()) std::fgetc(file_);
  }
  ~InputStream() { std::fclose(file_); }
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;
  std::FILE* get() const { return file_; }

 private:
  std::FILE* file_;
};

/// A stream whose bytes are kept in memory.
class OutputStream {
 public:
  OutputStream() : file_(open_memstream(&data_, &size_)) {
    check(file_ != nullptr, "open_memstream");
  }
  ~OutputStream() {
    std::fclose(file_);
    std::free(data_);
  }
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;
  std::FILE* get() const { return file_; }
  /// What was written so far.
  std::string text() {
    std::fflush(file_);
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

/// A printer that takes every byte and keeps the last report's.
class PaperPort : public PrinterPort {
 public:
  std::uint8_t sendByte(std::uint8_t byte) override {
    page += static_cast<char>(byte);
    return 0;
  }
  std::uint8_t endJob() override {
    ++jobs;
    page.clear();
    return 0;
  }
  std::string page;
  int jobs = 0;
};

}  // namespace dualreflex::fuzz
