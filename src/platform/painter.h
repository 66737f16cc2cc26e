#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

#include "console/display.h"

namespace dualreflex {

/// The control sequences of the user's terminal that the painter uses, read
/// from its terminal description, padding already put out. The moves that
/// take a count or a place are functions (lines and columns from 0); an empty
/// string or function is a move the terminal does not have.
struct TerminalSequences {
  std::function<std::string(int line, int column)> moveTo;  // required
  std::function<std::string(int column)> columnTo;          // same line
  std::function<std::string(int line)> lineTo;              // same column
  std::function<std::string(int cells)> forwardBy;
  std::function<std::string(int cells)> backBy;
  std::string forward;         // one cell right
  std::string back;            // one cell left
  std::string up;              // one line up, same column
  std::string down;            // one line down, same column (output is not post-processed)
  std::string lineStart;       // to column 0 of the same line
  std::string clear;           // blanks the screen, cursor home; required
  std::string eraseLine;       // blanks to the end of the line
  std::string colours;         // white on black; empty where the terminal has none
  std::string reverseOn;       // required
  std::string reverseOff;      // ends reverse and keeps the colours; required
  bool erasesInColour = true;  // clear and eraseLine blank in the current colours
  bool unicode = true;         // glyphs in UTF-8, else ASCII stand-ins
};

/// Turns the program's grid into the bytes that bring the terminal from what
/// it shows to the grid: only the cells that differ, each jump the shortest
/// of the terminal's own moves (or the unchanged cells written over), and no
/// attribute sequence that is not needed. Pure: the terminal adapter writes
/// the bytes. Keeps the grid wanted and the grid shown; lines and columns
/// beyond the terminal's window are not painted.
class Painter {
 public:
  explicit Painter(TerminalSequences sequences) : seq_(std::move(sequences)) {}

  /// Bytes that make the terminal show `grid`.
  std::string paint(const CellGrid& grid);
  /// Bytes that make the terminal show the last grid painted, again.
  std::string repaint() { return paintWanted(); }
  /// The terminal's contents are unknown (a new screen, a resize, a resume):
  /// the next paint starts by clearing. `lines` x `columns` is its window.
  void forget(int lines, int columns);
  /// Bytes that put the terminal's cursor at the start of the line below the
  /// last one written, before the terminal is given back.
  std::string leave();

 private:
  std::string paintWanted();
  void moveTo(std::string& out, int line, int column);
  std::string rewrite(int line, int from, int to) const;
  std::string horizontal(int from, int to) const;
  std::string vertical(int from, int to) const;
  void setReverse(std::string& out, bool reverse);
  void glyph(std::string& out, const Cell& cell) const;
  void clearAll(std::string& out);

  TerminalSequences seq_;
  CellGrid wanted_{};
  CellGrid shown_{};
  std::array<std::bitset<kScreenColumns>, kScreenLines> unknown_{};  // cells not in shown_
  bool known_ = false;  // shown_ is what the terminal shows
  bool reverse_ = false;
  int line_ = -1;  // the terminal's cursor; -1 when unknown
  int column_ = -1;
  int lines_ = kScreenLines - 1;
  int columns_ = kScreenColumns;
  int windowLines_ = kScreenLines;
};

}  // namespace dualreflex
