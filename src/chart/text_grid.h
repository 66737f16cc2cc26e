#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "chart/axis.h"

// What the text charts share: the glyphs, a line of numbers that never touch,
// and the grid of dots that a curve is drawn in.

namespace dualreflex {

/// A text chart fits a terminal of 80 x 24 cells: the lines that a shell
/// shows above its prompt.
inline constexpr int kChartColumns = 80;
inline constexpr int kChartLines = 24;

/// The glyphs of a text chart, box drawing and braille or their ASCII stand-ins.
struct Glyphs {
  const char *axis, *tick, *zeroTick, *corner, *rule, *ruleTick, *zeroLine, *point, *marker;
};
inline constexpr Glyphs kUnicodeGlyphs{"│", "┤", "┼", "└", "─", "┬", "┄", nullptr, "┊"};
inline constexpr Glyphs kAsciiGlyphs{"|", "+", "+", "+", "-", "+", "-", "*", ":"};

/// Texts placed on one line at given columns, none over or touching another.
class TextLine {
 public:
  explicit TextLine(int width) : cells_(width, ' ') {}
  /// Centred on `column`, kept inside the line; false if it would touch a text.
  bool put(int column, const std::string& text);
  /// The line without its trailing blanks.
  std::string str() const;

 private:
  std::string cells_;
};

/// A chart's cells as dots: 2 x 4 braille dots a cell when `utf8`, one dot
/// (drawn as the ASCII point) otherwise. Row 0 is the top.
class DotGrid {
 public:
  DotGrid(int rows, int columns, bool utf8);
  int dotsAcross() const { return across_; }
  int dotsDown() const { return down_; }
  /// Sets the dot, clamped into the grid.
  void plot(long column, long row);
  /// A straight run of dots between two places in dots, none skipped.
  void run(double fromColumn, double fromRow, double toColumn, double toRow);
  /// The curve on from its last place to this one; the first place of a
  /// curve, or the first after lift(), is a dot of its own.
  void lineTo(double column, double row);
  /// Breaks the curve (a point that cannot be drawn): the next lineTo starts afresh.
  void lift() { joined_ = false; }
  /// Whether the cell holds a dot.
  bool any(int row, int column) const { return cells_[row][column] != 0; }
  /// Appends the cell's glyph (a braille character or the ASCII point).
  void append(std::string& line, int row, int column, const Glyphs& glyphs) const;

 private:
  int across_, down_;
  std::vector<std::vector<std::uint8_t>> cells_;
  bool joined_ = false;
  double lastColumn_ = 0, lastRow_ = 0;
};

/// Removes the trailing blanks.
void trimRight(std::string& line);

/// The rows of a text chart's value axis: each tick of `y` on a whole row,
/// labelled at the left, and the columns that the labels leave for the plot.
struct TextRows {
  int rowsPerTick = 1;
  int rows = 1;
  std::vector<std::string> labels;  // by row; empty between the ticks
  std::size_t labelWidth = 0;
  int margin = 0;  // the labels, a blank, the axis
  int width = 0;   // the plot's columns, with room for the last number's end
};
TextRows textRowsOf(const LinearAxis& y, int mostRows, int columns);

}  // namespace dualreflex
