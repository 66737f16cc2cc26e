#include "platform/curses_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/terminal_guard.h"

namespace dualreflex {

namespace {

constexpr short kWhiteOnBlack = 1;

bool capable(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

// The terminal type must be known and able to place the cursor, and the
// window must hold the whole grid.
bool terminalFits() {
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return false;
  bool fits = capable("cup") && capable("clear");
  winsize size{};
  int rows = tigetnum(const_cast<char*>("lines"));
  int cols = tigetnum(const_cast<char*>("cols"));
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    cols = size.ws_col;
  }
  fits = fits && rows >= kScreenLines && cols >= kScreenColumns;
  del_curterm(cur_term);
  return fits;
}

}  // namespace

CursesTerminal::CursesTerminal() = default;

CursesTerminal::~CursesTerminal() {
  if (session_ != nullptr) restoreDisplay();
}

bool CursesTerminal::selectDisplayMode() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return false;
  if (!terminalFits()) return false;

  // The guard goes in before newterm: ncurses puts its own handlers only on
  // signals still at their default, so these stay ours, and the modes the
  // guard saves are the user's, before ncurses switches anything.
  terminal_guard::install(STDOUT_FILENO);
  session_ = newterm(nullptr, stdout, stdin);
  if (session_ == nullptr) return false;
  set_term(session_);
  terminal_guard::recordRestoreSequence();

  unicode_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(25);
  typeahead(-1);  // every operation is on the terminal when it returns
  curs_set(0);
  if (has_colors() && start_color() == OK) {
    colour_ = init_pair(kWhiteOnBlack, COLOR_WHITE, COLOR_BLACK) == OK;
    if (colour_) bkgdset(COLOR_PAIR(kWhiteOnBlack));
  }
  grid_ = CellGrid{};
  redrawAll();
  return true;
}

void CursesTerminal::show(const CellGrid& grid, const LineSet& changed) {
  if (session_ == nullptr) return;
  for (int line = 0; line < kScreenLines; ++line) {
    if (!changed.test(line)) continue;
    grid_[line] = grid[line];
    drawLine(line);
  }
  wrefresh(stdscr);
}

void CursesTerminal::drawLine(int line) {
  for (int column = 0; column < kScreenColumns; ++column) {
    const Cell& cell = grid_[line][column];
    attr_t attributes = cell.inverted ? A_REVERSE : A_NORMAL;
    const short pair = colour_ ? kWhiteOnBlack : 0;
    wchar_t glyph[2] = {unicode_ ? static_cast<wchar_t>(glyphOf(cell.code))
                                 : static_cast<wchar_t>(asciiStandIn(cell.code)),
                        L'\0'};
    cchar_t shown;
    setcchar(&shown, glyph, attributes, pair, nullptr);
    // Cells beyond a terminal made too small are simply not drawn.
    mvwadd_wch(stdscr, line, column, &shown);
  }
}

void CursesTerminal::redrawAll() {
  werase(stdscr);
  for (int line = 0; line < kScreenLines; ++line) drawLine(line);
  clearok(curscr, TRUE);
  wrefresh(stdscr);
}

void CursesTerminal::restoreDisplay() {
  if (session_ == nullptr) return;
  curs_set(1);
  endwin();
  terminal_guard::disarm();
  delscreen(session_);
  session_ = nullptr;
}

std::optional<KeyPress> CursesTerminal::nextKey() {
  for (;;) {
    wint_t value = 0;
    errno = 0;
    const int status = wget_wch(stdscr, &value);
    if (status == ERR) {
      if (errno == EINTR) continue;
      return std::nullopt;  // the terminal is gone (end of input)
    }
    if (status == KEY_CODE_YES && value == KEY_RESIZE) {
      redrawAll();
      continue;
    }
    const auto key = decodeKey({status == KEY_CODE_YES, static_cast<unsigned>(value)});
    if (key) return *key;
  }
}

void CursesTerminal::ringBell() {
  [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, "\a", 1);
}

}  // namespace dualreflex
