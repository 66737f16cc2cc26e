#include "cli/batch_reader.h"

namespace dualreflex {

int BatchReader::get() {
  if (pending_ != EOF) {
    const int c = pending_;
    pending_ = EOF;
    return c;
  }
  if (ended_) return EOF;
  const int c = getc_unlocked(from_);
  ended_ = c == EOF;
  return c;
}

std::optional<BatchRecord> BatchReader::next() {
  for (;;) {
    int c = get();
    if (c == EOF) return std::nullopt;
    BatchRecord record;
    record.line = line_;
    std::string field;
    const auto add = [&](char byte) {
      if (field.size() < BatchRecord::kLongestField) {
        field += byte;
      } else {
        record.overlong = true;
      }
    };
    const auto endField = [&] {
      if (record.fields.size() < BatchRecord::kMostFields) record.fields.push_back(field);
      ++record.fieldCount;
      field.clear();
    };
    bool quoted = false;
    bool atFieldStart = true;
    for (;; c = get()) {
      if (c == EOF) {
        record.broken = quoted;
        break;
      }
      if (quoted) {
        if (c != '"') {
          if (c == '\n') ++line_;
          add(static_cast<char>(c));
        } else if (const int after = get(); after == '"') {
          add('"');
        } else {
          unget(after);
          quoted = false;
        }
        continue;
      }
      if (c == '"' && atFieldStart) {
        quoted = true;
        atFieldStart = false;
      } else if (c == ',') {
        endField();
        atFieldStart = true;
      } else if (c == '\n') {
        ++line_;
        break;
      } else if (const int after = c == '\r' ? get() : EOF; after == '\n') {
        ++line_;
        break;
      } else {
        unget(after);
        add(static_cast<char>(c));
        atFieldStart = false;
      }
    }
    endField();
    const bool empty = record.fieldCount == 1 && record.fields[0].empty() && !record.broken;
    if (!empty) return record;
  }
}

}  // namespace dualreflex
