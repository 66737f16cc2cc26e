/*
 * Checks when a printer port that writes to a file touches that file, and which status and errno
 * it reports when it can't. Each test gets its own temporary folder, sends bytes to a port and
 * reads the file back through a separate stream, so it sees what has reached the file and not what
 * the port still holds.
 */
#include "platform/file_printer_port.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace dualreflex {
namespace {

class PaperFile : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/dualreflex-paper-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so the file goes first.
    std::remove((folder_ + "/paper.prn").c_str());
    ::rmdir(folder_.c_str());
  }
  std::string path() const { return folder_ + "/paper.prn"; }
  std::string contents() const {
    std::ifstream in(path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Stops at the first nonzero status, and then endJob is not called.
  static std::uint8_t print(PrinterPort& port, std::string_view report) {
    for (const char c : report)
      if (const std::uint8_t status = port.sendByte(static_cast<std::uint8_t>(c))) return status;
    return port.endJob();
  }
  std::string folder_;
};

TEST_F(PaperFile, ReportsAreAppendedWholeAtTheirEnd) {
  std::ofstream(path()) << "kept\n";
  FilePrinterPort port(path());
  EXPECT_EQ(port.sendByte('A'), 0);
  EXPECT_EQ(contents(), "kept\n");  // nothing before the report is complete
  EXPECT_EQ(port.sendByte('\r'), 0);
  EXPECT_EQ(port.endJob(), 0);
  // The explicit length keeps the zero byte, where a plain literal would end.
  EXPECT_EQ(print(port, std::string("B\0\xff\r\n", 5)), 0);
  EXPECT_EQ(port.endJob(), 0);  // an empty report writes nothing
  // 5 bytes kept, 2 of the first report and 5 of the second make 12.
  EXPECT_EQ(contents(), std::string("kept\nA\rB\0\xff\r\n", 12));
  EXPECT_EQ(port.failure(), 0);
}

TEST_F(PaperFile, AFileThatCannotBeWrittenIsTheIoErrorWithItsReason) {
  FilePrinterPort missing(folder_ + "/no-folder/paper.prn");
  EXPECT_EQ(missing.sendByte('A'), printer_status::kIoError);  // at the report's first byte
  EXPECT_EQ(missing.failure(), ENOENT);
  // This device opens normally but refuses every write for lack of space.
  FilePrinterPort full("/dev/full");
  EXPECT_EQ(full.sendByte('A'), 0);
  EXPECT_EQ(full.endJob(), printer_status::kIoError);  // at its end
  EXPECT_EQ(full.failure(), ENOSPC);
  // The next report is tried afresh, without what was sent of a failed one.
  const std::string sub = folder_ + "/later";
  FilePrinterPort later(sub + "/paper.prn");
  EXPECT_EQ(print(later, "one\r\n"), printer_status::kIoError);
  ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
  EXPECT_EQ(print(later, "two\r\n"), 0);
  std::ifstream in(sub + "/paper.prn", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "two\r\n");
  // TearDown doesn't know this subfolder, and its rmdir would fail with it still there.
  std::remove((sub + "/paper.prn").c_str());
  ::rmdir(sub.c_str());
}

}  // namespace
}  // namespace dualreflex
