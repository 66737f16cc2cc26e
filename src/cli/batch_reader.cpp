#include "cli/batch_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/text.h"

namespace dualreflex {

namespace {

// The most bytes of a header kept to read it again.
constexpr std::size_t kLongestHeader = 32768;

}  // namespace

BatchReader::BatchReader(std::FILE* from, std::size_t longestRecord)
    : from_(from), fd_(fileno(from)), longestRecord_(longestRecord) {}

int BatchReader::read() {
  if (!capturing_ && replayAt_ < replay_.size())
    return static_cast<unsigned char>(replay_[replayAt_++]);
  const int c = readInput();
  if (capturing_ && c != EOF) {
    // A header too long to keep is read as comma-separated, as it comes.
    if (replay_.size() < kLongestHeader) {
      replay_ += static_cast<char>(c);
    } else {
      capturing_ = false;
      std::string().swap(replay_);
      semicolons_ = 0;
      tooLong_ = true;
    }
  }
  return c;
}

int BatchReader::readInput() {
  if (fd_ < 0) {
    const int c = std::getc(from_);
    if (c == EOF && std::ferror(from_)) error_ = errno != 0 ? errno : EIO;
    return c;
  }
  if (at_ == end_) {
    ssize_t got;
    do {
      got = ::read(fd_, block_, sizeof block_);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      if (got < 0) error_ = errno;
      return EOF;
    }
    at_ = 0;
    end_ = static_cast<std::size_t>(got);
  }
  return static_cast<unsigned char>(block_[at_++]);
}

int BatchReader::get() {
  if (pendingCount_ > 0) return pending_[--pendingCount_];
  // Once the end is seen the input is not read again, so a terminal needs no second end-of-file
  // key.
  if (ended_) return EOF;
  const int c = read();
  ended_ = c == EOF;
  return c;
}

void BatchReader::skipByteOrderMark() {
  started_ = true;
  const int first = get();
  if (first != 0xEF) return unget(first);
  const int second = get();
  // Given back in reverse, since get() takes the last one first.
  if (second != 0xBB) return unget(second), unget(first);
  const int third = get();
  if (third != 0xBF) return unget(third), unget(second), unget(first);
}

Result<std::optional<BatchRecord>> BatchReader::next() {
  std::optional<BatchRecord> taken = started_ ? record() : firstRecord();
  if (error_ != 0) return deviceFailure(std::strerror(error_));
  return taken;
}

// The header, read again as semicolon-separated when it is.
std::optional<BatchRecord> BatchReader::firstRecord() {
  capturing_ = true;
  skipByteOrderMark();
  const int firstLine = line_;
  auto header = record();
  capturing_ = false;
  if (!header || tooLong_ || commas_ != 0 || semicolons_ == 0) {
    std::string().swap(replay_);
    return header;
  }
  // Read again from the start, semicolon-separated; what was read ahead is
  // in the bytes read again.
  separator_ = ';';
  pendingCount_ = 0;
  ended_ = false;
  line_ = firstLine;
  skipByteOrderMark();
  return record();
}

std::optional<BatchRecord> BatchReader::record() {
  for (;;) {
    int c = get();
    if (c == EOF) return std::nullopt;
    BatchRecord record;
    record.line = line_;
    std::string field;
    bool quoted = false;
    bool atFieldStart = true;
    std::size_t kept = 0;  // the field's characters up to its closing quote
    // A byte of the field, kept while the field is within its bound.
    const auto add = [&](int byte) {
      if (field.size() < BatchRecord::kLongestField) {
        field += static_cast<char>(byte);
      } else {
        record.overlong = true;
      }
    };
    // The field ends: blanks after it (and after its closing quote) dropped.
    auto endField = [&] {
      while (field.size() > kept && isSpaceOrTab(field.back())) field.pop_back();
      if (record.fields.size() < BatchRecord::kMostFields) record.fields.push_back(field);
      ++record.fieldCount;
      field.clear();
      kept = 0;
      atFieldStart = true;
    };
    for (std::size_t bytes = 1;; c = get(), ++bytes) {
      if (c == EOF) {
        record.broken = quoted;
        break;
      }
      // A record past its bound is an input that may never end (/dev/zero,
      // a quote never closed in an endless one): it ends there.
      if (bytes > longestRecord_) {
        record.endless = true;
        ended_ = true;
        pendingCount_ = 0;
        break;
      }
      if (quoted) {
        if (c != '"') {
          if (c == '\n') ++line_;
          add(c);
        } else if (const int after = get(); after == '"') {
          add('"');
          ++bytes;  // the pair's second quote
        } else {
          unget(after);
          quoted = false;
          kept = field.size();
        }
        continue;
      }
      if (atFieldStart && isSpaceOrTab(c)) continue;  // blanks before a field
      commas_ += c == ',';
      semicolons_ += c == ';';
      if (capturing_ && c == ',') {
        capturing_ = false;  // comma-separated: nothing to read again
        std::string().swap(replay_);
      }
      if (c == '"' && atFieldStart) {
        quoted = true;
        atFieldStart = false;
      } else if (c == separator_) {
        endField();
      } else if (c == '\n') {
        ++line_;
        break;
      } else if (const int after = c == '\r' ? get() : EOF; after == '\n') {
        ++line_;
        break;
      } else {
        unget(after);
        add(c);
        atFieldStart = false;
      }
    }
    endField();
    const bool empty = record.fieldCount == 1 && record.fields[0].empty() && !record.broken;
    if (!empty) return record;
  }
}

}  // namespace dualreflex
