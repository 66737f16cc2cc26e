/*
 * Feeds BatchReader from in-memory streams and compares the records that next() gives, one per
 * call, with their starting lines, fields and flags. A table of small inputs covers the syntax:
 * quotes, line ends, blanks, the byte-order mark and the choice between comma and semicolon. The
 * later tests cover how far the stream is consumed, how much of an oversized record is kept, where
 * an input without end is cut off, and how a failed read differs from the end of the input.
 */
#include "cli/batch_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fakes.h"

namespace dualreflex {
namespace {

// A stream over `text`, closed at the end of the test.
struct TextStream {
  // The stream reads straight from the buffer of `bytes`, so the text is moved in before fmemopen
  // takes its address. A copy of this object would share the stream and close it twice.
  explicit TextStream(std::string text) : bytes(std::move(text)) {
    file = fmemopen(bytes.data(), bytes.size(), "rb");
  }
  ~TextStream() { std::fclose(file); }
  std::string bytes;
  std::FILE* file;
};

std::vector<BatchRecord> readAll(const std::string& text) {
  TextStream stream(text);
  BatchReader reader(stream.file);
  std::vector<BatchRecord> records;
  for (;;) {
    // next() has three outcomes: a failure, a success holding no record (the end of the input),
    // and a success holding a record. Hence the two tests below and the double dereference, first
    // of the result and then of the optional record.
    auto next = reader.next();
    if (!next) {
      // ADD_FAILURE lets this function go on to return the records read so far, which an ASSERT
      // could not do here.
      ADD_FAILURE() << "reading failed: " << next.failure().message;
      break;
    }
    if (!*next) break;
    records.push_back(std::move(**next));
  }
  return records;
}

struct Expected {
  int line;
  std::vector<std::string> fields;
  bool broken = false;
};

struct Case {
  const char* what;
  std::string input;
  std::vector<Expected> records;
};

// The first record settles the separator for the whole input. "name;D" has a semicolon and no
// comma outside quotes, so "A;7,5" reads as "A" and "7,5"; after "name,D" the row "A;1,2" reads as
// "A;1" and "2". Empty lines before the first record do not count for this choice, but they do
// count as lines.
TEST(BatchReader, ReadsRecordsWithTheLinesTheyStartOn) {
  // clang-format off
  const Case cases[] = {
      {"empty input", "", {}},
      {"one record, no line end", "a,b", {{1, {"a", "b"}}}},
      {"LF and CR LF", "a\nb\r\nc\n", {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}}},
      {"empty lines are no records", "\n\na\r\n\r\nb\n", {{3, {"a"}}, {5, {"b"}}}},
      {"empty fields", ",,\n", {{1, {"", "", ""}}}},
      {"a lone CR is a character", "a\rb,c\n", {{1, {"a\rb", "c"}}}},
      {"quoted comma and quote", "\"a,\"\"b\"\"\",c\n", {{1, {"a,\"b\"", "c"}}}},
      {"quoted line ends counted", "\"x\ny\r\nz\",1\nnext\n", {{1, {"x\ny\r\nz", "1"}}, {4, {"next"}}}},
      {"a quote inside a field is a character", "a\"b,c\n", {{1, {"a\"b", "c"}}}},
      {"text after the closing quote", "\"a\"b,c\n", {{1, {"ab", "c"}}}},
      {"an empty quoted field", "\"\",x\n", {{1, {"", "x"}}}},
      {"a quoted empty line is no record", "\"\"\nx\n", {{2, {"x"}}}},
      {"an unclosed quote runs to the end", "a\n\"b,c\nd", {{1, {"a"}}, {2, {"b,c\nd"}, true}}},
      {"a quote closed at the very end", "\"a\"", {{1, {"a"}}}},
      {"a byte-order mark is skipped", "\xef\xbb\xbfname,D\n", {{1, {"name", "D"}}}},
      {"only at the start", "a\n\xef\xbb\xbf" "b\n", {{1, {"a"}}, {2, {"\xef\xbb\xbf" "b"}}}},
      {"a lone mark byte stays", "\xef\xbbx\n", {{1, {"\xef\xbbx"}}}},
      {"blanks around fields dropped", " a ,\tb\t, c d \r\n", {{1, {"a", "b", "c d"}}}},
      {"blanks inside quotes kept", "  \" a \"  ,x\n", {{1, {" a ", "x"}}}},
      {"a line of blanks is no record", "   \nx\n", {{2, {"x"}}}},
      {"bytes kept as they are", std::string("\xe2\x98\xba,\0,\xff\n", 8), {{1, {"\xe2\x98\xba", std::string(1, '\0'), "\xff"}}}},
      // A spreadsheet's CSV where the decimal point is a comma.
      {"a header of semicolons", "name;D\nA;7,5\n", {{1, {"name", "D"}}, {2, {"A", "7,5"}}}},
      {"with a mark, CR LF and quotes", "\xef\xbb\xbf\"na;me\";\"D (cm)\"\r\n\"a;\"\"b\";2,5\r\n",
       {{1, {"na;me", "D (cm)"}}, {2, {"a;\"b", "2,5"}}}},
      {"semicolons after empty lines", "\n\nname;D\nA;1\n", {{3, {"name", "D"}}, {4, {"A", "1"}}}},
      {"a comma anywhere keeps commas", "name;x,D\nA;1,2\n", {{1, {"name;x", "D"}}, {2, {"A;1", "2"}}}},
      {"a quoted comma does not", "\"a,b\";D\n1;2\n", {{1, {"a,b", "D"}}, {2, {"1", "2"}}}},
      {"semicolons in later rows only", "name,D\nA;1,2\n", {{1, {"name", "D"}}, {2, {"A;1", "2"}}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    const std::vector<BatchRecord> records = readAll(c.input);
    // An ASSERT, since the loop below indexes both lists by the same number.
    ASSERT_EQ(records.size(), c.records.size()) << c.what;
    for (std::size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].line, c.records[i].line) << c.what << " record " << i;
      EXPECT_EQ(records[i].fields, c.records[i].fields) << c.what << " record " << i;
      EXPECT_EQ(records[i].broken, c.records[i].broken) << c.what << " record " << i;
    }
  }
}

TEST(BatchReader, TakesOneRecordAtATimeFromTheStream) {
  // The reader stops at the end of the record it gives (one character past a
  // CR that might begin CR LF): what follows is still unread.
  struct Step {
    const char* input;
    long consumedAfterFirst;
  };
  const Step steps[] = {{"name,units\nrest,of,it\n", 11}, {"a\r\nb\n", 3}, {"\"x\ny\"\nz\n", 6}};
  for (const Step& step : steps) {
    TextStream stream(step.input);
    BatchReader reader(stream.file);
    const auto first = reader.next();
    ASSERT_TRUE(first && *first) << step.input;
    // The position is that of the caller's own stream, so the reader may not read ahead in blocks.
    // It also means that the separator has to be chosen from the first record alone.
    EXPECT_EQ(std::ftell(stream.file), step.consumedAfterFirst) << step.input;
  }
}

TEST(BatchReader, KeepsNoMoreOfARecordThanItsBounds) {
  const std::size_t longest = BatchRecord::kLongestField;
  struct Bounded {
    const char* what;
    std::string record;
    // `fields` stops growing at a bound while `fieldCount` goes on counting: 999,999 commas
    // separate 1,000,000 fields, of which kMostFields are kept. `overlong` is about the length of
    // a field, so it stays false there.
    std::size_t firstFieldSize, keptFields, fieldCount;
    bool overlong;
  };
  // clang-format off
  const Bounded cases[] = {
      {"a field as long as the bound", std::string(longest, 'a') + ",b", longest, 2, 2, false},
      {"a field one byte longer", std::string(longest + 1, 'a') + ",b", longest, 2, 2, true},
      {"a quoted field of ten megabytes", "\"" + std::string(10'000'000, 'q') + "\"", longest, 1, 1, true},
      {"a million fields", std::string(999'999, ','), 0, BatchRecord::kMostFields, 1'000'000, false},
  };
  // clang-format on
  for (const Bounded& c : cases) {
    TextStream stream(c.record + "\nnext,row\n");
    BatchReader reader(stream.file);
    // Read after the stream and its text are built, so that the difference covers the call to
    // next() and not the ten megabytes of the input.
    const std::size_t before = testing::bytesAllocated();
    const auto read = reader.next();
    // What the reader takes stays within a few times its bounds.
    EXPECT_LT(testing::bytesAllocated() - before, 64 * longest) << c.what;
    ASSERT_TRUE(read && *read) << c.what;
    const BatchRecord& record = **read;
    EXPECT_EQ(record.fields[0].size(), c.firstFieldSize) << c.what;
    EXPECT_EQ(record.fields.size(), c.keptFields) << c.what;
    EXPECT_EQ(record.fieldCount, c.fieldCount) << c.what;
    EXPECT_EQ(record.overlong, c.overlong) << c.what;
    // The record ends where it did before: the next one is whole.
    const auto next = reader.next();
    ASSERT_TRUE(next && *next) << c.what;
    EXPECT_EQ((*next)->fields, (std::vector<std::string>{"next", "row"})) << c.what;
    EXPECT_EQ((*next)->line, 2) << c.what;
  }
}

std::string repeated(const std::string& text, std::size_t times) {
  std::string all;
  for (std::size_t k = 0; k < times; ++k) all += text;
  return all;
}

TEST(BatchReader, EndsTheInputAtARecordPastItsLongest) {
  // An input with no line end (/dev/zero) or a quote never closed would
  // keep a record going for ever: past its bound (here 1000 bytes) the
  // record ends, and so does the input; a record within the bound is read
  // as any other.
  constexpr std::size_t kLongest = 1000;
  struct Ending {
    const char* what;
    std::string record;
    bool endless;
  };
  // The bound counts bytes of input, not characters kept. 510 quote pairs give a field of only 510
  // quotes but take 1020 bytes and two more for the outer quotes, past 1000; 490 pairs take 982
  // and stay within it. The line end counts as well: 999 letters and their LF come to exactly
  // 1000, which is still allowed.
  const Ending cases[] = {
      {"zero bytes without a line end", std::string(kLongest + 10, '\0'), true},
      {"a quote never closed", "\"" + std::string(kLongest + 10, 'q') + "\"", true},
      {"a record as long as the bound, its line end the last byte", std::string(kLongest - 1, 'z'),
       false},
      // a quoted field's "" pairs are two bytes each
      {"quote pairs past the bound", '"' + repeated("\"\"", kLongest / 2 + 10) + '"', true},
      {"quote pairs within the bound", '"' + repeated("\"\"", kLongest / 2 - 10) + '"', false},
  };
  for (const Ending& c : cases) {
    TextStream stream(c.record + "\nnext,row\n");
    BatchReader reader(stream.file, kLongest);
    const auto record = reader.next();
    ASSERT_TRUE(record && *record) << c.what;
    EXPECT_EQ((*record)->endless, c.endless) << c.what;
    const auto next = reader.next();
    ASSERT_TRUE(next) << c.what;
    // After an endless record the reader reports a plain end of input, not a failure, although
    // "next,row" is still in the stream.
    EXPECT_EQ(next->has_value(), !c.endless) << c.what;
    if (*next) {
      EXPECT_EQ((*next)->fields, (std::vector<std::string>{"next", "row"})) << c.what;
    }
  }
}

TEST(BatchReader, TellsAFailedRead) {
  // A directory opens as a stream but cannot be read.
  std::FILE* directory = std::fopen("/", "rb");
  ASSERT_NE(directory, nullptr);
  BatchReader reader(directory);
  // In stdio a failed read and the end of the input both come back as EOF, so the reader has to
  // tell them apart; taking this one for the end would make an unreadable input look empty.
  const auto read = reader.next();
  ASSERT_FALSE(read);
  EXPECT_EQ(read.failure().kind, FailureKind::device);
  EXPECT_EQ(read.failure().message, std::strerror(EISDIR));
  std::fclose(directory);
}

}  // namespace
}  // namespace dualreflex
