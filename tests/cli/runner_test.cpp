/*
 * Runs whole designs through the runner with every outlet replaced: temporary files for the three
 * streams, a fake printer port and files held in memory. Each test fills in options, runs them
 * once or twice, and compares the exit status, both output texts and, where it matters, the print
 * jobs and files left behind. Status 1 stands for a run in which something failed, status 2 for a
 * usage error. Failures are provoked on purpose, through a full device, a failed allocation, a
 * file that breaks off and a printer fault, to pin down what must survive each of them.
 */
#include "cli/runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/run_error.h"
#include "cli/batch_reader.h"
#include "cli/file_system.h"
#include "cli/memory_files.h"
#include "fakes.h"

namespace dualreflex {
namespace {

using testing::FakePrinterPort;

// The bytes written to a temporary stream.
std::string contents(std::FILE* file) {
  // The runner has just written to this stream, so what is buffered must go out before the
  // position moves back to the start.
  std::fflush(file);
  std::rewind(file);
  std::string text;
  // The character is held as an int so that a byte 0xFF in the output is not taken for the end of
  // the file.
  for (int c; (c = std::getc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

struct Ran {
  int status;
  std::string out, err;
};

// Lets a test keep the file system and the printer, so it can look into them after the run. The
// streams belong to this function: they are read back before they are closed, and the caller gets
// only copies of their text.
Ran runWith(FileSystem& files, const Options& options, PrinterPort& printer,
            const std::string& input = "", std::function<std::string(std::uint16_t)> words = {}) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  std::fputs(input.c_str(), in);
  // Without this the runner would start reading behind the input and see an empty file.
  std::rewind(in);
  const int status = runDesigns(options, Outlets{in, out, err, files, printer, std::move(words)});
  Ran result{status, contents(out), contents(err)};
  for (std::FILE* f : {in, out, err}) std::fclose(f);
  return result;
}

// For tests that care only for the streams: the file system is new for each run and gone after it.
Ran run(const Options& options, PrinterPort& printer, const std::string& input = "",
        std::function<std::string(std::uint16_t)> words = {}) {
  MemoryFileSystem files;
  return runWith(files, options, printer, input, std::move(words));
}

// The dash makes the runner read its rows from standard input, which is why messages of these
// tests name "standard input" and a line.
Options batchOf(OutputFormat format) {
  Options options;
  options.designMode = true;
  options.batch = "-";
  options.format = format;
  return options;
}

// The bad row between two good ones costs the run its status but not the rows after it: two jobs
// are printed and status 1 is returned. V1 comes out as two thirds of VB: 60 gives 40, and the 2
// of the imperial row gives 1.3333, printed with the digits of a single-precision number.
TEST(Runner, PrintsEachDesignOnThePortItIsHanded) {
  FakePrinterPort port;
  Options options = batchOf(OutputFormat::csv);
  options.print = true;
  const Ran result = run(
      options, port, "name,units,VB,F1,D\nA,metric,60,40,5\nB,metric,x,1,1\nC,imperial,2,30,3\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(port.jobs, 2);
  EXPECT_NE(port.paper.find("V1 =  40 \r\n"), std::string::npos);
  EXPECT_NE(port.paper.find("V1 =  1.333333373069763 \r\n"), std::string::npos);
  EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1),
            "dualreflex: standard input:3: invalid value 'x' for VB: not a number\n");
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "name,units,VB,V1,V2,F1,F2,D,A,FV,LVD");
}

TEST(Runner, APrinterFaultIsSaidInThePortsWordsAndTheDesignStillWritten) {
  FakePrinterPort port;
  port.faultAt = 0;
  port.faultStatus = printer_status::kTimeout;
  Options options = batchOf(OutputFormat::json);
  options.print = true;
  // The wording of a device error comes from the function that is passed in, while the number 24
  // is put in front by the runner. The function answers with an empty text for any other number,
  // so a wrong one would show in the message.
  const Ran result =
      run(options, port, "name,units,VB,F1,D\nA,metric,60,40,5\n", [](std::uint16_t number) {
        return number == error::kDeviceTimeout ? "no spooler here" : "";
      });
  EXPECT_EQ(result.status, 1);
  // Searching backwards from position 0 can only match at the very start, so this asks whether the
  // output begins with the design.
  EXPECT_EQ(result.out.rfind("{\"name\":\"A\",\"units\"", 0), 0u);
  EXPECT_EQ(
      result.err,
      "dualreflex: standard input:2: error 24: no spooler here; no more reports are printed\n");
}

// The first printer fault ends the printing for the rest of the batch: one
// message, one attempt, and every design written.
TEST(Runner, APrinterFaultEndsThePrintingButNotTheBatch) {
  FakePrinterPort port;
  port.faultAt = 0;
  port.faultStatus = printer_status::kTimeout;
  Options options = batchOf(OutputFormat::csv);
  options.print = true;
  const Ran result = run(
      options, port, "name,units,VB,F1,D\nA,metric,60,40,5\nB,metric,50,40,5\nC,metric,40,40,5\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(port.attempts, 1u);
  // Four lines are the header and all three designs, though the printer failed at the first.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 4);
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
  EXPECT_NE(result.err.find("standard input:2: error 24"), std::string::npos);
}

TEST(Runner, ASingleDesignWithABadValueIsAUsageError) {
  FakePrinterPort port;
  Options options;
  options.designMode = true;
  options.VB = "60";
  options.F1 = "40";
  // A value from the command line is named by its option, '--d', where a batch row would name its
  // column. It ends the run with status 2 and a hint at the help, where a bad row gives status 1.
  options.D = "5x";
  const Ran result = run(options, port);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "dualreflex: invalid value '5x' for --d: not a number\nTry 'dualreflex --help'.\n");
}

TEST(Runner, TextDesignsOfABatchAreSeparatedByAnEmptyLine) {
  FakePrinterPort port;
  const Ran result = run(batchOf(OutputFormat::text), port,
                         "name,units,VB,F1,D\nA,metric,60,40,5\nB,metric,60,40,5\n");
  EXPECT_EQ(result.status, 0);
  const std::string heading = "               DOUBLE-CHAMBER REFLEX DESIGN\n";
  // The search takes in the end of the first design, one empty line and the heading of the second,
  // so a missing or doubled empty line fails. Name A must then stand somewhere in the output and
  // the first B after this point.
  const auto second = result.out.find("ALL 3 PORTS\n\n" + heading);
  ASSERT_NE(second, std::string::npos) << result.out;
  EXPECT_EQ(result.out.find(heading), 0u);
  EXPECT_NE(result.out.find("\nA\n"), std::string::npos);
  EXPECT_GT(result.out.find("\nB\n"), second);
  // The last 13 characters are the closing line with the line break before and after it. They show
  // that the empty line separates designs and does not follow the last one.
  EXPECT_EQ(result.out.substr(result.out.size() - 13), "\nALL 3 PORTS\n");
  EXPECT_EQ(port.jobs, 0);
}

TEST(Runner, TheFirstFailedWriteEndsTheBatchAndNothingMoreIsPrinted) {
  FakePrinterPort port;
  Options options = batchOf(OutputFormat::text);
  options.print = true;
  std::string rows = "name,units,VB,F1,D\n";
  // Many equal rows, so that a runner which carried on after the failed write would print many
  // more reports than one.
  for (int i = 0; i < 50; ++i) rows += "A,metric,60,40,5\n";
  std::FILE* in = std::tmpfile();
  std::fputs(rows.c_str(), in);
  std::rewind(in);
  // A write to this device may only fail once the stream's buffer is flushed, so the runner has to
  // notice the error at the first design and not at the end.
  std::FILE* full = std::fopen("/dev/full", "w");  // every write fails: no space
  ASSERT_NE(full, nullptr);
  std::FILE* err = std::tmpfile();
  MemoryFileSystem files;
  const int status = runDesigns(options, Outlets{in, full, err, files, port, {}});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(contents(err), "dualreflex: write error: No space left on device\n");
  // The first report went out before its row was written; none after the
  // write failed, though the row could still have been buffered.
  EXPECT_EQ(port.jobs, 1);
  for (std::FILE* f : {in, full, err}) std::fclose(f);
}

// The good row before the failure stays in the output, the row after it is not designed, and the
// message about memory takes the place of the one about the division.
TEST(Runner, RunningOutOfMemoryIsSaidAndWhatWasWrittenStays) {
  FakePrinterPort port;
  // The words for the second row's error 11 are the allocation that fails.
  const Ran result =
      run(batchOf(OutputFormat::csv), port,
          "name,units,VB,F1,D\nA,metric,60,40,5\nZ,metric,0,40,5\nB,metric,60,40,5\n",
          [](std::uint16_t) {
            // Armed inside the callback so that the failure falls in the handling of the second
            // row's error and not earlier. The empty string returned next needs no allocation of
            // its own in the usual libraries, so the failure is left for the runner.
            testing::failNextAllocation();
            return std::string();
          });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "dualreflex: out of memory\n");
  EXPECT_EQ(result.out,
            "name,units,VB,V1,V2,F1,F2,D,A,FV,LVD\n"
            "A,metric,60,40,20,40,77.19999694824219,5,19.63500022888184,35.52397918701172,"
            "6.393235683441162\n");
}

TEST(Runner, ABatchRowIsToldByItsFaultAndTheNextRowStillComes) {
  const std::string x100(100, 'x');
  // One byte more than a field may hold, which makes it the shortest field that is refused.
  const std::string huge(BatchRecord::kLongestField + 1, 'n');
  struct Row {
    std::string row;
    std::string message;  // after "dualreflex: standard input:2: "
  };
  // A long field is refused wherever it stands, in the name or in a number. The row of commas has
  // 2 + 100,000 + 1 of them, which makes 100,004 fields. Positions in a name are counted in
  // characters from 1, so the control character right after "A" is at 2.
  const Row rows[] = {
      {huge + ",metric,60,40,5", "a field is longer than 4096 bytes"},
      {"A,metric," + huge + ",40,5", "a field is longer than 4096 bytes"},
      {"A,metric,60" + std::string(100'000, ',') + ",5",
       "expected 5 fields as in the header, found 100004"},
      // Short of the units column (a spreadsheet's title or total line).
      {"x", "expected 5 fields as in the header, found 1"},
      {"A,metric," + x100 + ",40,5",
       "invalid value '" + x100.substr(0, 80) + "...' for VB: not a number"},
      {"A," + x100 + ",60,40,5",
       "invalid units '" + x100.substr(0, 80) + "...': metric or imperial"},
      // What the file holds reaches the terminal as visible escapes only.
      {"A,metric,6\x1b]0;PWNED\a\x1b[2J,40,5",
       "invalid value '6\\e]0;PWNED\\x07\\e[2J' for VB: not a number"},
      {"A,metric,60,\"4\r\n0\",5", "invalid value '4\\r\\n0' for F1: not a number"},
      {"A,\u009b2J\u0085,60,40,5", "invalid units '\\x9b2J\\x85': metric or imperial"},
      {"A\u009bB\u0085,metric,60,40,5",
       "the name holds the control character U+009B at character 2"},
  };
  for (const Row& r : rows) {
    FakePrinterPort port;
    const Ran result = run(batchOf(OutputFormat::csv), port,
                           "name,units,VB,F1,D\n" + r.row + "\nB,metric,60,40,5\n");
    EXPECT_EQ(result.status, 1) << r.message;
    EXPECT_EQ(result.err, "dualreflex: standard input:2: " + r.message + "\n");
    EXPECT_NE(result.out.find("\nB,metric,60,"), std::string::npos) << r.message;
  }
}

// A quote that is never closed takes the rest of the file into one field of
// its row, however short that row then is.
TEST(Runner, AQuoteNeverClosedIsToldAtItsRowAfterTheRowsBefore) {
  for (const char* last : {"\"open", "\"open,metric,1,2,3\nB,metric,60,40,5\n"}) {
    FakePrinterPort port;
    const Ran result = run(batchOf(OutputFormat::csv), port,
                           std::string("name,units,VB,F1,D\nA,metric,60,40,5\n") + last);
    EXPECT_EQ(result.status, 1) << last;
    EXPECT_EQ(result.err, "dualreflex: standard input:3: a quoted field is not closed\n") << last;
    EXPECT_EQ(result.out,
              "name,units,VB,V1,V2,F1,F2,D,A,FV,LVD\n"
              "A,metric,60,40,20,40,77.19999694824219,5,19.63500022888184,35.52397918701172,"
              "6.393235683441162\n")
        << last;
  }
}

// The program's own CSV is a batch that gives the same designs again: the
// same CSV, byte for byte, names with blanks, commas and quotes included.
TEST(Runner, ItsOwnCsvIsABatchOfTheSameDesigns) {
  FakePrinterPort port;
  // The rows give the port either as a diameter or as a width and a height, with the other columns
  // empty. In the output each has a diameter, so the second run reads that instead and must arrive
  // at the same numbers; digits lost in writing would show as a difference.
  const Ran first = run(batchOf(OutputFormat::csv), port,
                        "name,units,VB,F1,D,W,H\n"
                        "\" lead\",metric,60,40,,10,2\n"
                        "\"trail \",imperial,2,30,,3,1\n"
                        "\"  a, \"\"b\"\" \",metric,60,40,5,,\n"
                        "\"\u263a \u00e9 \",metric,60,40,,8,3\n");
  ASSERT_EQ(first.status, 0) << first.err;
  // Blanks at the edge of a name must be written inside quotes.
  EXPECT_NE(first.out.find("\n\" lead\",metric,"), std::string::npos) << first.out;
  const Ran again = run(batchOf(OutputFormat::csv), port, first.out);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, first.out);
  EXPECT_EQ(again.err, "");
}

// The files of a run through the file system it is handed: what is read
// from it, what is committed to it, and what stays as it was.
TEST(Runner, ReadsAndReplacesFilesThroughItsFileSystem) {
  const std::string header = "name,units,VB,V1,V2,F1,F2,D,A,FV,LVD\n";
  // Starts with the comma after the name, because a single design here has none. The batch case
  // puts "A" in front and expects the same numbers.
  const std::string row =
      ",metric,60,40,20,40,77.19999694824219,5,19.63500022888184,35.52397918701172,6."
      "393235683441162\n";
  const std::string driver = "fs = 38\nqts = 0.38\nqes = 0.45\nvas = 95L\nre = 5.6\nsd = 214\n";
  // Each case starts with an empty file system, adds its files and then changes fresh options.
  // What is expected afterwards is split in two: files whose bytes are known, or which must not
  // exist, and files that only have to be there and not be empty.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> before;  // the files there before the run
    std::function<void(Options&)> options;
    int status;
    std::string out, err;  // a part of standard output where `part`
    std::vector<std::pair<std::string, std::optional<std::string>>> after;  // none: not there
    std::vector<std::string> written = {};  // files made, whatever their bytes
    bool part = false;
  };
  // The common design of most cases, called first so that a case can overwrite single fields
  // afterwards.
  const auto design = [](Options& o) {
    o.VB = "60";
    o.F1 = "40";
    o.D = "5";
    o.format = OutputFormat::csv;
  };
  const Case cases[] = {
      {"-o FILE",
       {},
       [&](Options& o) {
         design(o);
         o.output = "out.csv";
       },
       0,
       "",
       "",
       {{"out.csv", header + row}}},
      {"a failed design replaces no file",
       {{"out.csv", "old"}},
       [&](Options& o) {
         design(o);
         // The values are valid numbers, so this gets past the usage checks and fails in the
         // calculation, with status 1. The old file has to survive that.
         o.D = "0";
         o.F1 = "0";
         o.output = "out.csv";
       },
       1,
       "",
       "dualreflex: error 11: division by zero in the vent length: VB or F1 is zero\n",
       {{"out.csv", "old"}}},
      {"--report FILE beside the results",
       {},
       [&](Options& o) {
         design(o);
         o.report = "r.prn";
       },
       0,
       header + row,
       "",
       {},
       {"r.prn"}},
      // Its folders are the current one and /tmp, as the page's: any other
      // is not there, and nothing is written.
      {"-o FILE in a folder that is not there",
       {},
       [&](Options& o) {
         design(o);
         o.output = "nodir/out.csv";
       },
       1,
       "",
       "dualreflex: cannot write the results to 'nodir/out.csv': No such file or directory\n",
       {{"nodir/out.csv", std::nullopt}}},
      {"--report FILE in a folder that is not there",
       {},
       [&](Options& o) {
         design(o);
         o.report = "a/b/r.prn";
       },
       1,
       "",
       "dualreflex: cannot write the report to 'a/b/r.prn': No such file or directory\n",
       {{"a/b/r.prn", std::nullopt}}},
      {"files in ./ and /tmp",
       {},
       [&](Options& o) {
         design(o);
         // The path is looked up again below in the same spelling. Only the results move to a
         // file; standard output must then be empty.
         o.output = "./out.csv";
         o.report = "/tmp/r.prn";
       },
       0,
       "",
       "",
       {{"./out.csv", header + row}},
       {"/tmp/r.prn"}},
      {"two outputs of one file",
       {},
       [&](Options& o) {
         design(o);
         // Refused as a usage error before anything is written, so the file must not even exist
         // afterwards.
         o.output = "x";
         o.report = "x";
       },
       2,
       "",
       "dualreflex: '-o' and '--report' name the same file 'x'\nTry 'dualreflex --help'.\n",
       {{"x", std::nullopt}}},
      {"--batch FILE",
       {{"rows.csv", "name,units,VB,F1,D\nA,metric,60,40,5\n"}},
       [](Options& o) {
         o.batch = "rows.csv";
         o.format = OutputFormat::csv;
       },
       0,
       header + "A" + row,
       "",
       {}},
      {"--batch FILE not there",
       {},
       [](Options& o) { o.batch = "none.csv"; },
       1,
       "",
       "dualreflex: cannot read 'none.csv': No such file or directory\n",
       {}},
      // (cut and simulated with one K: the box as built tunes where the design says, no warning)
      {"--driver FILE",
       {{"woofer.txt", driver}},
       [&](Options& o) {
         design(o);
         o.driverFile = "woofer.txt";
         o.endCorrection = "1";
       },
       0,
       ",L0,F3,F6,",
       "",
       {},
       {},
       true},
      {"--driver FILE not there",
       {},
       [&](Options& o) {
         design(o);
         o.driverFile = "none.txt";
       },
       2,
       "",
       "dualreflex: --driver: cannot read the driver file 'none.txt': No such file or directory\n"
       "Try 'dualreflex --help'.\n",
       {}},
      // A path on through a file is no folder's, as on a disk.
      {"--driver FILE/ through a file",
       {{"woofer.txt", driver}},
       [&](Options& o) {
         design(o);
         o.driverFile = "./woofer.txt/";
       },
       2,
       "",
       "dualreflex: --driver: cannot read the driver file './woofer.txt/': Not a directory\n"
       "Try 'dualreflex --help'.\n",
       {}},
      {"--driver FILE/.. through a file",
       {{"woofer.txt", driver}},
       [&](Options& o) {
         design(o);
         o.driverFile = "woofer.txt/..";
       },
       2,
       "",
       "dualreflex: --driver: cannot read the driver file 'woofer.txt/..': Not a directory\n"
       "Try 'dualreflex --help'.\n",
       {}},
      {"-o FILE through a file of /tmp",
       {{"/tmp/x", "old"}},
       [&](Options& o) {
         design(o);
         // The "." step is passed over, and then "x" is found to be a file where a folder is
         // needed. The answer is therefore not the one for a missing folder.
         o.output = "/tmp/./x/out.csv";
       },
       1,
       "",
       "dualreflex: cannot write the results to '/tmp/./x/out.csv': Not a directory\n",
       {{"/tmp/x", "old"}, {"/tmp/./x/out.csv", std::nullopt}}},
      {"-o FILE through a folder that is not there, then a file's name",
       {{"x", "old"}},
       [&](Options& o) {
         design(o);
         // The path already ends at the missing folder, so the file named "x" in the current
         // folder has no say in it, and the error is the one for a missing entry.
         o.output = "nodir/x/out.csv";
       },
       1,
       "",
       "dualreflex: cannot write the results to 'nodir/x/out.csv': No such file or directory\n",
       {{"x", "old"}}},
  };
  for (const Case& c : cases) {
    FakePrinterPort port;
    MemoryFileSystem files;
    for (const auto& [path, bytes] : c.before) files.put(path, bytes);
    Options options;
    options.designMode = true;
    // Runs after design mode is switched on, so a case states only what sets it apart, be it a
    // batch file or a single design.
    c.options(options);
    const Ran result = runWith(files, options, port);
    EXPECT_EQ(result.status, c.status) << c.what << ": " << result.err;
    if (c.part) {
      EXPECT_NE(result.out.find(c.out), std::string::npos) << c.what << ": " << result.out;
    } else {
      EXPECT_EQ(result.out, c.out) << c.what;
    }
    EXPECT_EQ(result.err, c.err) << c.what;
    for (const auto& [path, bytes] : c.after)
      EXPECT_EQ(files.take(path), bytes) << c.what << ": " << path;
    for (const std::string& path : c.written) {
      const auto kept = files.take(path);
      EXPECT_TRUE(kept && !kept->empty()) << c.what << ": " << path;
    }
  }
}

// Files in memory, and one more to read whose read fails (EIO) after its
// first bytes, as a disk or a network's file fails.
class FailingReadFiles : public FileSystem {
 public:
  FailingReadFiles(std::string path, std::string bytes)
      : path_(std::move(path)), bytes_(std::move(bytes)) {}
  Result<std::unique_ptr<ReplacingFile>> replace(const std::string& path) override {
    return memory.replace(path);
  }
  // The one path that is to fail gets a stream served from memory by a callback; other paths go to
  // the files in memory as usual.
  Result<InputFile> openToRead(const std::string& path) override {
    if (path != path_) return memory.openToRead(path);
    cookie_io_functions_t functions{};
    functions.read = [](void* cookie, char* to, std::size_t size) -> ssize_t {
      // The cookie is the address of a member, so this object must outlive the stream that reads
      // through it.
      auto& left = *static_cast<std::string_view*>(cookie);
      // Returning -1 with errno set reports a read error, while 0 would be a normal end of file.
      // The bytes are thus delivered in full first, and the failure comes with the read after
      // them.
      if (left.empty()) {
        errno = EIO;
        return -1;
      }
      const std::size_t count = std::min(size, left.size());
      // Hands out no more than was asked for and moves the view on, so a file longer than one read
      // arrives in pieces and in order.
      left.copy(to, count);
      left.remove_prefix(count);
      return static_cast<ssize_t>(count);
    };
    // Sets the view back to the start, so that each opening reads the file from its first byte.
    // Two streams open at the same time would share this one position.
    left_ = bytes_;
    std::FILE* stream = fopencookie(&left_, "r", functions);
    if (stream == nullptr) return deviceFailure("fopencookie");
    std::setvbuf(stream, nullptr, _IONBF, 0);  // each read as the file gives it
    // The stream is handed over along with the function that closes it, so nothing here has to.
    return InputFile(stream, &std::fclose);
  }
  bool sameFile(const std::string& a, const std::string& b) override {
    return memory.sameFile(a, b);
  }

  // Public so that a test can put files in before the run and take them out after it.
  MemoryFileSystem memory;

 private:
  std::string path_, bytes_;
  // Points into the bytes stored above and owns nothing; it is what remains to be read.
  std::string_view left_;
};

// A batch whose file cannot be read to its end: the rows before the failed
// read stay written, a row that it cut short is not designed (its values are
// not the file's), and the message names the file and the system's words.
TEST(Runner, AFailedReadOfTheBatchKeepsTheRowsBeforeIt) {
  const std::string header = "name,units,VB,F1,D\n";
  const std::string rowA = "A,metric,60,40,5\n";
  const std::string results =
      "name,units,VB,V1,V2,F1,F2,D,A,FV,LVD\n"
      "A,metric,60,40,20,40,77.19999694824219,5,19.63500022888184,35.52397918701172,"
      "6.393235683441162\n";
  const std::string said = "dualreflex: cannot read 'rows.csv': Input/output error\n";
  struct Case {
    const char* what;
    std::string bytes;  // the file's, up to the failed read
    bool toFile;        // -o out.csv, which holds "old" before
    std::string out;
  };
  // The breaks fall at places where the text so far could pass for complete. "B,metric,60,4" is
  // the start of a frequency of 40, and the fourth row even has all five fields, but without its
  // line end nobody can tell whether the last number goes on.
  const Case cases[] = {
      {"in the header", "name,units,V", false, ""},
      {"after a whole row", header + rowA, false, results},
      {"in a row: F1 40 read as 4", header + rowA + "B,metric,60,4", false, results},
      {"in the last row, with no line end", header + rowA + "B,metric,60,40,5", false, results},
      {"in a quoted field", header + rowA + "B,metric,60,40,\"5", false, results},
      {"with -o: the file stays as it was", header + rowA + "B,metric,60,4", true, ""},
  };
  for (const Case& c : cases) {
    FakePrinterPort port;
    FailingReadFiles files("rows.csv", c.bytes);
    // Present in every case, so that those without an output file also show that it is not
    // touched.
    files.memory.put("out.csv", "old");
    Options options = batchOf(OutputFormat::csv);
    options.batch = "rows.csv";
    if (c.toFile) options.output = "out.csv";
    const Ran result = runWith(files, options, port);
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(result.out, c.out) << c.what;
    EXPECT_EQ(result.err, said) << c.what;
    // With an output file, even the good row A is not kept: the old content stays, since the new
    // file is put in place only by a run that could read its whole batch.
    EXPECT_EQ(files.memory.take("out.csv"), "old") << c.what;
  }
}

TEST(Runner, AValuePastTheReadersLimitsIsZeroAsInTheDialogueAndSaidSo) {
  FakePrinterPort port;
  const Ran result = run(batchOf(OutputFormat::csv), port,
                         "name,units,VB,F1,D\nA,metric,60,40,60.000000000000000000\n");
  // The value is read as 0 with a warning and not refused, so the run counts as a success. The
  // diameter and the area in the row are both 0.
  EXPECT_EQ(result.status, 0);
  // The first line; a port of diameter 0 has warnings of its own.
  EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1),
            "dualreflex: standard input:2: warning: the value '60.000000000000000000' for D passes "
            "the number reader's limits (18 digits, 10^306, &HFFFF): read as 0, as the dialogue "
            "reads it\n");
  EXPECT_NE(result.out.find("\nA,metric,60,40,20,40,77.19999694824219,0,0,"), std::string::npos)
      << result.out;
}

}  // namespace
}  // namespace dualreflex

namespace dualreflex {
namespace {

// A stream that counts the writes it is handed, unbuffered as standard
// error is.
struct CountedWrites {
  std::string bytes;
  int writes = 0;
};

// Makes a stream whose writes end up in the counter. It has no buffer of its own, so any grouping
// of messages that the test sees was done by the code that writes to it.
std::FILE* countingStream(CountedWrites& counted) {
  cookie_io_functions_t functions{};
  functions.write = [](void* cookie, const char* data, std::size_t size) -> ssize_t {
    auto* c = static_cast<CountedWrites*>(cookie);
    c->bytes.append(data, size);
    ++c->writes;
    // Reports all bytes as taken; a smaller number would count as a failed write.
    return static_cast<ssize_t>(size);
  };
  std::FILE* stream = fopencookie(&counted, "w", functions);
  std::setvbuf(stream, nullptr, _IONBF, 0);
  return stream;
}

TEST(Runner, MessagesGoOutInBlocksNotAWriteEach) {
  FakePrinterPort port;
  Options options;
  options.designMode = true;
  // A sweep from 1 to 2000 in steps of 1, which gives 2000 designs and as many messages.
  options.VB = "1:2000:1";
  options.F1 = "0";  // every design fails: error 11
  options.D = "5";
  CountedWrites counted;
  std::FILE* err = countingStream(counted);
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  MemoryFileSystem files;
  const int status = runDesigns(options, Outlets{in, out, err, files, port, {}});
  // Closed before anything is checked, so that the count is final. For that reason it is missing
  // from the loop at the end that closes the other two.
  std::fclose(err);
  EXPECT_EQ(status, 1);
  // Grouping must not lose a message: all 2000 lines have to arrive, and the first must be whole
  // and in its place.
  EXPECT_EQ(std::count(counted.bytes.begin(), counted.bytes.end(), '\n'), 2000);
  EXPECT_EQ(
      counted.bytes.substr(0, counted.bytes.find('\n') + 1),
      "dualreflex: --vb 1: error 11: division by zero in the vent length: VB or F1 is zero\n");
  // Fewer than 20 writes for 2000 messages means more than 100 messages to a write on average. One
  // write for each would fail by far, while the exact size of a block is left open.
  EXPECT_LT(counted.writes, 20) << "2000 messages of about 50 bytes";
  for (std::FILE* f : {in, out}) std::fclose(f);
}

}  // namespace
}  // namespace dualreflex
