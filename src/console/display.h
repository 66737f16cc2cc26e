#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace dualreflex {

inline constexpr int kScreenLines = 25;
inline constexpr int kScreenColumns = 80;

/// One character cell: a code page 437 code and whether the cell is shown
/// inverted (the line editor's input cursor).
struct Cell {
  std::uint8_t code = 32;
  bool inverted = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

/// The 25 x 80 grid; lines and columns are numbered from 1 by Screen, from 0 here.
using CellGrid = std::array<std::array<Cell, kScreenColumns>, kScreenLines>;

/// Shows the screen's grid to the user. Abstract so the screen can run
/// headless in tests; the terminal implementation is TtyTerminal.
class Display {
 public:
  virtual ~Display() = default;
  /// Takes the display for the program. False when no 80 x 25 two-colour
  /// screen can be had; nothing has been changed then.
  virtual bool selectDisplayMode() = 0;
  /// After selectDisplayMode failed: why, in words (not a terminal, which
  /// terminal type lacks what, the window's size); empty when no more is
  /// known than that it failed.
  virtual std::string whyUnavailable() const { return {}; }
  /// Makes `grid` visible before returning. What changed since the last
  /// show is the display's to find: the screen keeps no list of it.
  virtual void show(const CellGrid& grid) = 0;
  /// Gives the display back as it was before selectDisplayMode.
  virtual void restoreDisplay() = 0;
};

}  // namespace dualreflex
