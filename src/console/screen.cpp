#include "console/screen.h"

#include "base/codes.h"
#include "base/columns.h"

namespace dualreflex {

namespace {
constexpr int kLastScrollLine = kScreenLines - 1;  // the last line never takes part in output
constexpr int kTabStop = 8;
}  // namespace

bool Screen::selectDisplayMode() {
  if (!display_.selectDisplayMode()) return false;
  clearScreen();
  return true;
}

void Screen::restoreDisplay() {
  updateDisplay();
  display_.restoreDisplay();
}

void Screen::beep() {
  updateDisplay();  // what was written before the beep is seen with it
  tones_.play(kBeepTone);
}

void Screen::waitForTones() {
  updateDisplay();
  tones_.waitForTones();
}

void Screen::clearScreen() { blankAll(); }

void Screen::blankAll() {
  static const CellGrid kBlankGrid{};
  grid_ = kBlankGrid;
  cursor_ = ScreenCursor{};
  changed_ = true;
}

void Screen::writeText(std::string_view text) {
  // Writing nothing must not trigger a pending scroll.
  if (text.empty()) return;
  performPendingScroll();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    const bool last = i + 1 == text.size();
    switch (byte) {
      case code::kBell: beep(); break;
      case code::kTab: {
        // Stops are at columns 1, 9, 17 and so on: from column 10, 8 - 9 % 8 = 7 blanks lead to
        // 17. Only the final blank of a closing tab may defer the scroll.
        const int blanks = kTabStop - (cursor_.column - 1) % kTabStop;
        for (int b = 1; b <= blanks; ++b) drawGlyph(code::kBlank, last && b == blanks);
        break;
      }
      case code::kLineFeed:
      case code::kCarriageReturn: nextLine(); break;
      case code::kHome:
        cursor_.line = 1;
        cursor_.column = 1;
        break;
      case code::kFormFeed: blankAll(); break;
      case code::kCursorRight:
        if (cursor_.column < kScreenColumns) {
          ++cursor_.column;
        } else if (cursor_.line < kLastScrollLine) {
          cursor_.column = 1;
          ++cursor_.line;
        }
        break;
      case code::kCursorLeft:
        if (cursor_.column > 1) {
          --cursor_.column;
        } else if (cursor_.line > 1) {
          cursor_.column = kScreenColumns;
          --cursor_.line;
        }
        break;
      case code::kCursorUp:
        if (cursor_.line > 1) --cursor_.line;
        break;
      case code::kCursorDown:
        if (cursor_.line < kLastScrollLine) ++cursor_.line;
        break;
      default: drawGlyph(byte, last);
    }
  }
}

void Screen::writeItem(std::string_view text) {
  const int length = static_cast<int>(text.size());
  const int column = cursor_.scrollPending ? 1 : cursor_.column;
  // From column 75, 6 characters end in column 80 and stay; 7 start a new line. Longer than 80, a
  // text wraps from where it is.
  if (column + length - 1 > kScreenColumns && length <= kScreenColumns) endLine();
  writeText(text);
}

void Screen::tabTo(std::int16_t n) {
  const int target = tabColumnIndex(n) + 1;
  if (target < cursor_.column) endLine();
  static const std::string kBlanks(kScreenColumns, code::kBlank);
  writeText(std::string_view(kBlanks).substr(0, target - cursor_.column));
}

void Screen::endLine() {
  performPendingScroll();
  nextLine();
}

void Screen::invertCursorCell() {
  // With a scroll pending the write position is a line not yet scrolled in;
  // no cell stands for it, so nothing is inverted there.
  if (cursor_.scrollPending) return;
  Cell& cell = grid_[cursor_.line - 1][cursor_.column - 1];
  cell.inverted = !cell.inverted;
  changed_ = true;
}

void Screen::drawGlyph(std::uint8_t code, bool lastOfText) {
  grid_[cursor_.line - 1][cursor_.column - 1] = Cell{code, false};
  changed_ = true;
  if (++cursor_.column <= kScreenColumns) return;
  cursor_.column = 1;
  if (cursor_.line < kLastScrollLine) {
    // Scrolling at once here would push the top line off before there is anything to write below.
    ++cursor_.line;
  } else if (lastOfText) {
    cursor_.scrollPending = true;
  } else {
    scroll();
  }
}

void Screen::nextLine() {
  cursor_.column = 1;
  if (cursor_.line < kLastScrollLine) {
    ++cursor_.line;
  } else {
    scroll();
  }
}

void Screen::scroll() {
  for (int line = 0; line + 1 < kLastScrollLine; ++line) grid_[line] = grid_[line + 1];
  grid_[kLastScrollLine - 1].fill(Cell{});
  changed_ = true;
}

void Screen::performPendingScroll() {
  if (!cursor_.scrollPending) return;
  scroll();
  cursor_.line = kLastScrollLine;
  cursor_.column = 1;
  cursor_.scrollPending = false;
}

void Screen::updateDisplay() {
  if (!changed_) return;
  display_.show(grid_);
  changed_ = false;
}

}  // namespace dualreflex
