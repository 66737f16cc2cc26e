#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

#include "console/display.h"

namespace dualreflex {

/// The control sequences of the user's terminal that the painter uses, read
/// from its terminal description.
struct TerminalSequences {
  std::function<std::string(int line, int column)> moveTo;  // from 0; required
  std::string clear;           // blanks the screen, cursor home; required
  std::string eraseLine;       // blanks to the end of the line; may be empty
  std::string back;            // one cell left; may be empty
  std::string colours;         // white on black; empty where the terminal has none
  std::string reverseOn;       // required
  std::string reverseOff;      // ends reverse and keeps the colours
  bool erasesInColour = true;  // clear and eraseLine blank in the current colours
  bool unicode = true;         // glyphs in UTF-8, else ASCII stand-ins
};

/// Turns the program's grid into the bytes that bring the terminal from what
/// it shows to the grid: only the cells that differ, with the cheapest moves
/// and no attribute sequence that is not needed. Pure: the terminal adapter
/// writes the bytes. Lines and columns beyond the terminal's window are not
/// painted.
class Painter {
 public:
  explicit Painter(TerminalSequences sequences) : seq_(std::move(sequences)) {}

  /// Bytes that make the terminal show `grid`.
  std::string paint(const CellGrid& grid);
  /// The terminal's contents are unknown (a new screen, a resize, a resume):
  /// the next paint starts by clearing. `lines` x `columns` is its window.
  void forget(int lines, int columns);

 private:
  void moveTo(std::string& out, int line, int column, const CellGrid& grid);
  void setReverse(std::string& out, bool reverse);
  void glyph(std::string& out, const Cell& cell);
  void clearAll(std::string& out);

  TerminalSequences seq_;
  CellGrid shown_{};
  std::array<std::bitset<kScreenColumns>, kScreenLines> unknown_{};  // cells not in shown_
  bool known_ = false;  // shown_ is what the terminal shows
  bool reverse_ = false;
  int line_ = -1;  // the terminal's cursor; -1 when unknown
  int column_ = -1;
  int lines_ = kScreenLines;
  int columns_ = kScreenColumns;
};

}  // namespace dualreflex
