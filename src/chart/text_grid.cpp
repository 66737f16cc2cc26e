#include "chart/text_grid.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"

namespace dualreflex {

bool TextLine::put(int column, const std::string& text) {
  const int n = static_cast<int>(text.size());
  // Near an end the text slides inwards: "100" at column 9 of a line of 10 would start at 8 and is
  // moved to 7.
  const int start = std::clamp(column - n / 2, 0, static_cast<int>(cells_.size()) - n);
  if (start < 0) return false;
  for (int i = std::max(0, start - 1); i < std::min<int>(cells_.size(), start + n + 1); ++i) {
    if (cells_[i] != ' ') return false;
  }
  std::copy(text.begin(), text.end(), cells_.begin() + start);
  return true;
}

std::string TextLine::str() const { return cells_.substr(0, cells_.find_last_not_of(' ') + 1); }

namespace {

// A braille cell's dot bit for the dot column (0, 1) and row (0 .. 3).
constexpr std::uint8_t kBrailleDot[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

}  // namespace

DotGrid::DotGrid(int rows, int columns, bool utf8)
    : across_(utf8 ? 2 : 1),
      down_(utf8 ? 4 : 1),
      cells_(rows, std::vector<std::uint8_t>(columns, 0)) {}

void DotGrid::plot(long column, long row) {
  const long columns = static_cast<long>(cells_.empty() ? 0 : cells_[0].size());
  column = std::clamp(column, 0L, columns * across_ - 1);
  row = std::clamp(row, 0L, static_cast<long>(cells_.size()) * down_ - 1);
  cells_[row / down_][column / across_] |=
      across_ == 2 ? kBrailleDot[row % down_][column % across_] : 1;
}

namespace {

// Cuts the run from (x0, y0) to (x1, y1) to the box [xLo, xHi] x [yLo, yHi]
// (Cohen and Sutherland's way: an end outside moved along the run onto the
// edge it lies beyond, until both are inside); false when none of the run is
// inside. Ends inside stay as they are.
bool clip(double& x0, double& y0, double& x1, double& y1, double xLo, double xHi, double yLo,
          double yHi) {
  auto outside = [&](double x, double y) {
    return (x < xLo ? 1 : x > xHi ? 2 : 0) | (y < yLo ? 4 : y > yHi ? 8 : 0);
  };
  int out0 = outside(x0, y0), out1 = outside(x1, y1);
  for (int moves = 0; moves < 8; ++moves) {
    if ((out0 | out1) == 0) return true;
    if ((out0 & out1) != 0) return false;
    const int out = out0 != 0 ? out0 : out1;
    double x, y;
    if (out & 8) {
      x = x0 + (x1 - x0) * ((yHi - y0) / (y1 - y0)), y = yHi;
    } else if (out & 4) {
      x = x0 + (x1 - x0) * ((yLo - y0) / (y1 - y0)), y = yLo;
    } else if (out & 2) {
      y = y0 + (y1 - y0) * ((xHi - x0) / (x1 - x0)), x = xHi;
    } else {
      y = y0 + (y1 - y0) * ((xLo - x0) / (x1 - x0)), x = xLo;
    }
    if (!(std::isfinite(x) && std::isfinite(y))) return false;  // a run too long to follow
    if (out == out0) {
      x0 = x, y0 = y, out0 = outside(x0, y0);
    } else {
      x1 = x, y1 = y, out1 = outside(x1, y1);
    }
  }
  return (out0 | out1) == 0;
}

}  // namespace

void DotGrid::run(double fromColumn, double fromRow, double toColumn, double toRow) {
  if (!(std::isfinite(fromColumn) && std::isfinite(fromRow) && std::isfinite(toColumn) &&
        std::isfinite(toRow))) {
    return;  // a place that no chart has: nothing to draw
  }
  // A run far off the grid is cut a grid's size beyond its edges (where
  // every dot has long been clamped onto the edge), so its steps stay few.
  const double across = static_cast<double>(cells_.empty() ? 0 : cells_[0].size()) * across_;
  const double down = static_cast<double>(cells_.size()) * down_;
  if (!clip(fromColumn, fromRow, toColumn, toRow, -across, 2 * across, -down, 2 * down)) return;
  // Half a dot a step at most, so that no dot of the run is skipped.
  const double length = std::max(std::fabs(toColumn - fromColumn), std::fabs(toRow - fromRow));
  const long steps = std::max(1L, static_cast<long>(std::ceil(2 * length)));
  for (long s = 0; s <= steps; ++s) {
    const double f = static_cast<double>(s) / steps;
    plot(std::lround(fromColumn + f * (toColumn - fromColumn)),
         std::lround(fromRow + f * (toRow - fromRow)));
  }
}

void DotGrid::lineTo(double column, double row) {
  if (!joined_) {
    lastColumn_ = column;
    lastRow_ = row;
  }
  run(lastColumn_, lastRow_, column, row);
  joined_ = true;
  lastColumn_ = column;
  lastRow_ = row;
}

void DotGrid::append(std::string& line, int row, int column, const Glyphs& glyphs) const {
  if (across_ == 2) {
    appendUtf8(line, 0x2800 + cells_[row][column]);
  } else {
    line += glyphs.point;
  }
}

// For a line of blanks alone the search gives npos, which plus one wraps to 0, so the whole line
// goes.
void trimRight(std::string& line) { line.erase(line.find_last_not_of(' ') + 1); }

TextRows textRowsOf(const LinearAxis& y, int mostRows, int columns) {
  TextRows t;
  const int intervals = intervalsOf(y);
  // Rounded down so that ticks fall on whole rows: 20 rows and 5 intervals give 3 rows a tick and
  // 16 rows in all.
  t.rowsPerTick = std::max(1, (mostRows - 1) / intervals);
  t.rows = intervals * t.rowsPerTick + 1;
  t.labels.resize(t.rows);
  for (int i = 0; i <= intervals; ++i) {
    std::string& label = t.labels[i * t.rowsPerTick];
    label = tickText(y.hi - i * y.step, y.decimals);
    t.labelWidth = std::max(t.labelWidth, label.size());
  }
  t.margin = static_cast<int>(t.labelWidth) + 2;
  t.width = columns - t.margin - 2;
  return t;
}

}  // namespace dualreflex
