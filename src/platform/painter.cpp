#include "platform/painter.h"

#include <algorithm>

#include "base/codes.h"
#include "base/cp437.h"

namespace dualreflex {

namespace {

// More cells to blank than this, and clearing the whole screen is cheaper.
constexpr int kClearThreshold = 40;
// Gaps up to this many unchanged cells are written over rather than jumped.
constexpr int kLongestGap = 4;
// Line 25 is never written: the screen model keeps it blank.
constexpr int kPaintedLines = kScreenLines - 1;

constexpr Cell kBlankCell{};

bool isBlank(const Cell& cell) {
  return !cell.inverted && (cell.code == code::kBlank || cell.code == code::kNone);
}

}  // namespace

void Painter::forget(int lines, int columns) {
  known_ = false;
  lines_ = std::min(lines, kPaintedLines);
  columns_ = std::min(columns, kScreenColumns);
}

void Painter::clearAll(std::string& out) {
  setReverse(out, false);
  out += seq_.clear;
  shown_ = CellGrid{};
  line_ = 0;
  column_ = 0;
  // Cleared cells in the terminal's own colours are painted one by one.
  for (auto& row : unknown_) seq_.erasesInColour ? row.reset() : row.set();
}

std::string Painter::paint(const CellGrid& grid) {
  std::string out;
  if (!known_) {
    if (!seq_.colours.empty()) out += seq_.colours;
    reverse_ = false;
    clearAll(out);
    known_ = true;
  } else {
    int toBlank = 0;
    for (int l = 0; l < lines_; ++l)
      for (int c = 0; c < columns_; ++c)
        if (!isBlank(shown_[l][c]) && isBlank(grid[l][c])) ++toBlank;
    if (toBlank > kClearThreshold && seq_.erasesInColour) clearAll(out);
  }
  for (int l = 0; l < lines_; ++l) {
    for (int c = 0; c < columns_; ++c) {
      if (grid[l][c] == shown_[l][c] && !unknown_[l][c]) continue;
      moveTo(out, l, c, grid);
      // The rest of the line is blank: erase it at once.
      const bool restBlank = std::all_of(grid[l].begin() + c, grid[l].begin() + columns_, isBlank);
      if (restBlank && !seq_.eraseLine.empty() && seq_.erasesInColour &&
          columns_ == kScreenColumns) {
        setReverse(out, false);
        out += seq_.eraseLine;
        std::fill(shown_[l].begin() + c, shown_[l].end(), kBlankCell);
        break;
      }
      glyph(out, grid[l][c]);
      shown_[l][c] = grid[l][c];
      unknown_[l][c] = false;
      ++column_;
      // Past the last column the terminal's cursor waits to wrap: unknown.
      if (column_ >= kScreenColumns) line_ = column_ = -1;
    }
  }
  return out;
}

void Painter::moveTo(std::string& out, int line, int column, const CellGrid& grid) {
  if (line == line_ && column == column_) return;
  if (line == line_ && column == column_ - 1 && !seq_.back.empty()) {
    out += seq_.back;
  } else if (line == line_ && column > column_ && column - column_ <= kLongestGap && !reverse_ &&
             std::all_of(grid[line].begin() + column_, grid[line].begin() + column,
                         [](const Cell& cell) { return !cell.inverted; }) &&
             std::equal(grid[line].begin() + column_, grid[line].begin() + column,
                        shown_[line].begin() + column_) &&
             (unknown_[line] >> column_).none()) {
    // Writing the few unchanged cells again is shorter than a jump.
    for (int c = column_; c < column; ++c) glyph(out, grid[line][c]);
  } else if (column == 0 && line == line_ + 1 && line_ >= 0) {
    out += "\r\n";
  } else {
    out += seq_.moveTo(line, column);
  }
  line_ = line;
  column_ = column;
}

void Painter::setReverse(std::string& out, bool reverse) {
  if (reverse == reverse_) return;
  out += reverse ? seq_.reverseOn : seq_.reverseOff;
  reverse_ = reverse;
}

void Painter::glyph(std::string& out, const Cell& cell) {
  setReverse(out, cell.inverted);
  if (seq_.unicode) {
    appendGlyphUtf8(out, cell.code);
  } else {
    out.push_back(asciiStandIn(cell.code));
  }
}

}  // namespace dualreflex
