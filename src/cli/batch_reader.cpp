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
          field += static_cast<char>(c);
        } else if (const int after = get(); after == '"') {
          field += '"';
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
        record.fields.push_back(std::move(field));
        field.clear();
        atFieldStart = true;
      } else if (c == '\n') {
        ++line_;
        break;
      } else if (const int after = c == '\r' ? get() : EOF; after == '\n') {
        ++line_;
        break;
      } else {
        unget(after);
        field += static_cast<char>(c);
        atFieldStart = false;
      }
    }
    record.fields.push_back(std::move(field));
    const bool empty = record.fields.size() == 1 && record.fields[0].empty() && !record.broken;
    if (!empty) return record;
  }
}

}  // namespace dualreflex
