#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/failure.h"

namespace dualreflex {

/// One record of a batch file, with the line it starts on. What a record
/// keeps is bounded, so that no input, however large, is held whole: a field
/// keeps its first kLongestField bytes, a record its first kMostFields
/// fields, and the rest is read past.
struct BatchRecord {
  static constexpr std::size_t kLongestField = 4096;
  static constexpr std::size_t kMostFields = 256;
  /// The most bytes a record is read to: past them (an endless input with
  /// no line end, or a quote never closed in one) the record ends and the
  /// input is read no further.
  static constexpr std::size_t kLongestRecord = std::size_t{256} << 20;

  int line = 1;
  std::vector<std::string> fields;  // at most kMostFields
  std::size_t fieldCount = 0;       // the fields the record has, kept or not
  bool broken = false;              // a quoted field not closed before the end of the input
  bool overlong = false;            // a field longer than kLongestField bytes, cut there
  bool endless = false;             // longer than kLongestRecord bytes: the input ends there
};

/// Reads a batch file as RFC 4180 records, one at a time, from a stream.
/// Records end at LF or CR LF; a field that starts with a quote runs to the
/// closing quote, "" in it standing for one quote and line ends kept. Empty
/// lines are no records. As spreadsheets write them: a UTF-8 byte-order mark
/// at the start is skipped, blanks and tabs around a field (outside its
/// quotes) are dropped, and a first record (the header) with semicolons and
/// no comma outside its quotes makes the file semicolon-separated, as a
/// spreadsheet writes CSV where the decimal point is a comma.
/// A stream with a descriptor is read through the descriptor, a block at a
/// time as its bytes come, so that the reader knows what it holds; the
/// stream's own buffer is not used then.
class BatchReader {
 public:
  /// Records end past `longestRecord` bytes (BatchRecord::kLongestRecord).
  explicit BatchReader(std::FILE* from, std::size_t longestRecord = BatchRecord::kLongestRecord);

  /// The next record, or none at the end of the input; a device failure,
  /// the system's words, when reading failed, from then on. A record that
  /// a failed read cut short is not given.
  Result<std::optional<BatchRecord>> next();
  /// Whether bytes already read are waiting: the next record may then need
  /// no read of the input.
  bool holdsBytes() const {
    return pendingCount_ > 0 || at_ < end_ || (!capturing_ && replayAt_ < replay_.size());
  }
  /// The fields' separator: ',' or, from a header that says so, ';'.
  char separator() const { return separator_; }

 private:
  int get();
  int read();
  int readInput();
  void unget(int c) {
    if (c != EOF) pending_[pendingCount_++] = c;
  }
  void skipByteOrderMark();
  std::optional<BatchRecord> firstRecord();
  std::optional<BatchRecord> record();

  std::FILE* from_;
  int fd_;  // -1 for a stream without one (in memory), read with getc
  std::size_t longestRecord_;
  char block_[4096];
  std::size_t at_ = 0, end_ = 0;  // the unread bytes of block_
  int error_ = 0;                 // errno of the read that failed, 0 while none did
  int line_ = 1;
  int pending_[3] = {};  // characters read ahead and given back, the last first
  int pendingCount_ = 0;
  bool ended_ = false;
  bool started_ = false;
  char separator_ = ',';
  // The first record's bytes as read, kept to be read again as semicolon-
  // separated; the counts of its separators outside quotes.
  bool capturing_ = false;
  std::string replay_;
  std::size_t replayAt_ = 0;
  std::size_t commas_ = 0, semicolons_ = 0;
  bool tooLong_ = false;
};

}  // namespace dualreflex
