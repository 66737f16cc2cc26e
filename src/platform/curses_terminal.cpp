#include "platform/curses_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/terminal_guard.h"

namespace dualreflex {

namespace {

constexpr short kWhiteOnBlack = 1;
constexpr int kLongestEscapeDelay = 10000;

// Written by the SIGWINCH handler, read by nextKey.
int resizePipe[2] = {-1, -1};

void onResize(int) {
  const int saved = errno;
  [[maybe_unused]] const auto written = ::write(resizePipe[1], "w", 1);
  errno = saved;
}

// A window size change wakes the key wait through a pipe. Installed before
// newterm, so that ncurses leaves SIGWINCH to the program.
void watchResizes() {
  if (resizePipe[0] >= 0) return;
  if (::pipe2(resizePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = onResize;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGWINCH, &action, nullptr);
}

bool capable(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

bool windowSize(int& rows, int& cols) {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return false;
  }
  rows = size.ws_row;
  cols = size.ws_col;
  return true;
}

// The terminal type must be known and able to place the cursor, and the
// window must hold the whole grid.
bool terminalFits() {
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return false;
  bool fits = capable("cup") && capable("clear");
  int rows = tigetnum(const_cast<char*>("lines"));
  int cols = tigetnum(const_cast<char*>("cols"));
  windowSize(rows, cols);
  fits = fits && rows >= kScreenLines && cols >= kScreenColumns;
  del_curterm(cur_term);
  return fits;
}

}  // namespace

int escapeDelayFrom(const char* setting, int fallback) {
  if (setting == nullptr || *setting == '\0') return fallback;
  int value = 0;
  const char* end = setting + std::strlen(setting);
  const auto [stop, failure] = std::from_chars(setting, end, value);
  if (failure != std::errc{} || stop != end || value < 0 || value > kLongestEscapeDelay) {
    return fallback;
  }
  return value;
}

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
  watchResizes();
  session_ = newterm(nullptr, stdout, stdin);
  if (session_ == nullptr) return false;
  set_term(session_);
  terminal_guard::recordRestoreSequence();

  unicode_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  decoder_ = KeyDecoder(unicode_);
  escapeDelay_ = escapeDelayFrom(std::getenv("ESCDELAY"), kDefaultEscapeDelay);
  // Keys are read from standard input by the program itself; ncurses only
  // draws. Without keypad mode the terminal keeps its normal cursor keys.
  raw();
  noecho();
  nonl();
  typeahead(-1);
  curs_set(0);
  leaveok(stdscr, TRUE);  // the hidden cursor stays wherever drawing left it
  if (has_colors() && start_color() == OK) {
    colour_ = init_pair(kWhiteOnBlack, COLOR_WHITE, COLOR_BLACK) == OK;
    if (colour_) wbkgdset(stdscr, COLOR_PAIR(kWhiteOnBlack) | ' ');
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
    const attr_t attributes = cell.inverted ? A_REVERSE : A_NORMAL;
    wchar_t glyph[2] = {unicode_ ? static_cast<wchar_t>(glyphOf(cell.code))
                                 : static_cast<wchar_t>(asciiStandIn(cell.code)),
                        L'\0'};
    cchar_t shown;
    setcchar(&shown, glyph, attributes, colour_ ? kWhiteOnBlack : 0, nullptr);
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

void CursesTerminal::followResize() {
  char drained[64];
  while (::read(resizePipe[0], drained, sizeof drained) > 0) {
  }
  int rows = 0;
  int cols = 0;
  if (windowSize(rows, cols)) resizeterm(rows, cols);
  redrawAll();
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
    if (const auto key = decoder_.take()) return key;
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {resizePipe[0], POLLIN, 0}};
    // Held bytes may be the start of a longer key: wait for its rest only
    // as long as the escape delay.
    const int ready = ::poll(watched, 2, decoder_.pending() ? escapeDelay_ : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (ready == 0) {
      decoder_.expire();
      continue;
    }
    if (watched[1].revents & POLLIN) followResize();
    if (watched[0].revents == 0) continue;
    unsigned char bytes[4096];
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return std::nullopt;  // end of input, or the terminal hung up
    for (ssize_t i = 0; i < n; ++i) decoder_.feed(bytes[i]);
  }
}

void CursesTerminal::ringBell() {
  [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, "\a", 1);
}

}  // namespace dualreflex
