#include "platform/painter.h"

#include <algorithm>

#include "base/codes.h"
#include "base/cp437.h"

namespace dualreflex {

namespace {

// More cells to blank than this, and clearing the whole screen is cheaper.
constexpr int kClearThreshold = 40;
// Line 25 is never written: the screen model keeps it blank.
constexpr int kPaintedLines = kScreenLines - 1;

constexpr Cell kBlankCell{};

// Code 0 and the blank look the same: an empty cell.
bool isBlank(const Cell& cell) {
  return !cell.inverted && (cell.code == code::kBlank || cell.code == code::kNone);
}

// What the terminal shows for the two cells is the same.
bool looksSame(const Cell& a, const Cell& b) { return a == b || (isBlank(a) && isBlank(b)); }

std::string repeated(const std::string& step, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += step;
  return out;
}

// Keeps the shorter of two ways; an empty candidate is no way at all.
void keepShorter(std::string& best, std::string candidate) {
  if (!candidate.empty() && (best.empty() || candidate.size() < best.size())) {
    best = std::move(candidate);
  }
}

}  // namespace

void Painter::forget(int lines, int columns) {
  known_ = false;
  lines_ = std::min(lines, kPaintedLines);
  columns_ = std::min(columns, kScreenColumns);
  windowLines_ = lines;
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
  wanted_ = grid;
  return paintWanted();
}

std::string Painter::paintWanted() {
  const CellGrid& grid = wanted_;
  std::string out;
  if (!known_) {
    // The terminal may still be in reverse from the last paint: ended
    // first, so that neither the colours nor the clear take it on.
    setReverse(out, false);
    if (!seq_.colours.empty()) out += seq_.colours;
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
      if (looksSame(grid[l][c], shown_[l][c]) && !unknown_[l][c]) continue;
      moveTo(out, l, c);
      // The rest of the line is blank: erase it at once.
      const bool restBlank = std::all_of(grid[l].begin() + c, grid[l].begin() + columns_, isBlank);
      if (restBlank && !seq_.eraseLine.empty() && seq_.erasesInColour &&
          columns_ == kScreenColumns) {
        setReverse(out, false);
        out += seq_.eraseLine;
        std::fill(shown_[l].begin() + c, shown_[l].end(), kBlankCell);
        break;
      }
      setReverse(out, grid[l][c].inverted);
      glyph(out, grid[l][c]);
      shown_[l][c] = grid[l][c];
      unknown_[l][c] = false;
      ++column_;
      // Past the window's last column the terminal's cursor waits to wrap:
      // where the next glyph or move takes it is not to be relied on.
      if (column_ >= columns_) line_ = column_ = -1;
    }
  }
  return out;
}

std::string Painter::leave() {
  std::string out;
  if (!known_) return out;
  int last = -1;
  for (int l = 0; l < kPaintedLines; ++l)
    if (!std::all_of(wanted_[l].begin(), wanted_[l].end(), isBlank)) last = l;
  moveTo(out, std::min(last + 1, windowLines_ - 1), 0);
  return out;
}

// The unchanged cells from `from` up to `to` written again, where that
// changes nothing on the screen; else an empty string. The line must be
// known from `from` to its end, not only up to `to`: a line with an unknown
// cell anywhere after `from` (such as the cells beyond a narrow window's
// edge, after a clear that leaves the terminal's own colours) is left to the
// terminal's moves.
std::string Painter::rewrite(int line, int from, int to) const {
  const auto& want = wanted_[line];
  const bool knownToTheEnd = (unknown_[line] >> from).none();
  if (reverse_ || !knownToTheEnd ||
      !std::equal(want.begin() + from, want.begin() + to, shown_[line].begin() + from) ||
      std::any_of(want.begin() + from, want.begin() + to,
                  [](const Cell& cell) { return cell.inverted; })) {
    return {};
  }
  std::string out;
  for (int c = from; c < to; ++c) glyph(out, want[c]);
  return out;
}

// The shortest way along a line, or an empty string for none.
std::string Painter::horizontal(int from, int to) const {
  std::string best;
  const int cells = to > from ? to - from : from - to;
  const std::string& step = to > from ? seq_.forward : seq_.back;
  const auto& by = to > from ? seq_.forwardBy : seq_.backBy;
  if (!step.empty() && step.size() * cells <= 16) keepShorter(best, repeated(step, cells));
  if (by) keepShorter(best, by(cells));
  if (seq_.columnTo) keepShorter(best, seq_.columnTo(to));
  return best;
}

// The shortest way up or down a column; empty for the same line or none.
std::string Painter::vertical(int from, int to) const {
  if (from == to) return {};
  std::string best;
  const int lines = to > from ? to - from : from - to;
  const std::string& step = to > from ? seq_.down : seq_.up;
  if (!step.empty() && step.size() * lines <= 16) best = repeated(step, lines);
  if (seq_.lineTo) keepShorter(best, seq_.lineTo(to));
  return best;
}

void Painter::moveTo(std::string& out, int line, int column) {
  if (line == line_ && column == column_) return;
  std::string best = seq_.moveTo(line, column);
  if (line_ >= 0 && column_ >= 0) {
    const std::string down = vertical(line_, line);
    if (line == line_ || !down.empty()) {
      if (column == column_) {
        keepShorter(best, down);
      } else {
        // Writing a few unchanged cells again can be shorter than any jump.
        if (line == line_ && column > column_) keepShorter(best, rewrite(line, column_, column));
        const std::string along = horizontal(column_, column);
        if (!along.empty()) keepShorter(best, down + along);
      }
      if (!seq_.lineStart.empty()) {
        // From the line's start: along it, or over its unchanged cells.
        const std::string along = column == 0 ? std::string() : horizontal(0, column);
        if (column == 0 || !along.empty()) keepShorter(best, seq_.lineStart + down + along);
        if (column > 0) {
          const std::string over = rewrite(line, 0, column);
          if (!over.empty()) keepShorter(best, seq_.lineStart + down + over);
        }
      }
    }
  }
  out += best;
  line_ = line;
  column_ = column;
}

void Painter::setReverse(std::string& out, bool reverse) {
  if (reverse == reverse_) return;
  out += reverse ? seq_.reverseOn : seq_.reverseOff;
  reverse_ = reverse;
}

void Painter::glyph(std::string& out, const Cell& cell) const {
  if (seq_.unicode) {
    appendGlyphUtf8(out, cell.code);
  } else {
    out.push_back(asciiStandIn(cell.code));
  }
}

}  // namespace dualreflex
