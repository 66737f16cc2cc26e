#include "platform/tty_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/terminal_guard.h"

namespace dualreflex {

namespace {

constexpr int kLongestEscapeDelay = 10000;
constexpr int kWhite = 7;
constexpr int kBlack = 0;

// Written by the SIGWINCH handler, read by nextKey.
int resizePipe[2] = {-1, -1};

void onResize(int) {
  const int saved = errno;
  [[maybe_unused]] const auto written = ::write(resizePipe[1], "w", 1);
  errno = saved;
}

// A window size change wakes the key wait through a pipe.
void watchResizes() {
  if (resizePipe[0] >= 0) return;
  if (::pipe2(resizePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = onResize;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGWINCH, &action, nullptr);
}

// A capability of the current terminal description; empty when it has none.
std::string capability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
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

void writeAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone; the key wait will tell
    done += static_cast<std::size_t>(n);
  }
}

// Keys as typed, nothing echoed or turned into signals, output unchanged.
bool enterRawMode() {
  termios modes{};
  if (::tcgetattr(STDIN_FILENO, &modes) != 0) return false;
  modes.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_oflag &= ~OPOST;
  modes.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cflag &= ~(CSIZE | PARENB);
  modes.c_cflag |= CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  // Keys typed before the program was ready stay for the first prompt.
  return ::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes) == 0;
}

TerminalSequences sequencesOfTerminal(bool unicode) {
  TerminalSequences seq;
  const std::string cup = capability("cup");
  seq.moveTo = [cup](int line, int column) {
    return std::string(tiparm(cup.c_str(), line, column));
  };
  seq.clear = capability("clear");
  seq.eraseLine = capability("el");
  seq.back = capability("cub1");
  const std::string setaf = capability("setaf");
  const std::string setab = capability("setab");
  if (tigetnum(const_cast<char*>("colors")) >= 8 && !setaf.empty() && !setab.empty()) {
    // tiparm answers in one buffer of its own: one call at a time.
    seq.colours = tiparm(setaf.c_str(), kWhite);
    seq.colours += tiparm(setab.c_str(), kBlack);
  }
  seq.reverseOn = capability("rev");
  if (seq.reverseOn.empty()) seq.reverseOn = capability("smso");
  // ECMA-48 terminals end reverse alone; others reset everything, colours too.
  seq.reverseOff =
      seq.reverseOn == "\x1b[7m" ? std::string("\x1b[27m") : capability("sgr0") + seq.colours;
  seq.erasesInColour = seq.colours.empty() || tigetflag(const_cast<char*>("bce")) > 0;
  seq.unicode = unicode;
  return seq;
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

TtyTerminal::TtyTerminal() = default;

TtyTerminal::~TtyTerminal() { restoreDisplay(); }

bool TtyTerminal::selectDisplayMode() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return false;
  // The terminal type must be known and able to place the cursor and clear,
  // and the window must hold the whole grid.
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != 0) return false;
  int rows = tigetnum(const_cast<char*>("lines"));
  int cols = tigetnum(const_cast<char*>("cols"));
  windowSize(rows, cols);
  const bool unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  TerminalSequences seq = sequencesOfTerminal(unicode);
  if (capability("cup").empty() || seq.clear.empty() || seq.reverseOn.empty() ||
      rows < kScreenLines || cols < kScreenColumns) {
    del_curterm(cur_term);
    return false;
  }

  // The guard goes in before the modes change, so that the modes it saves
  // are the user's and a signal from here on gives them back.
  terminal_guard::install(STDIN_FILENO, STDOUT_FILENO);
  watchResizes();
  if (!enterRawMode()) {
    terminal_guard::disarm();
    del_curterm(cur_term);
    return false;
  }
  terminal_guard::recordRestoreSequence();
  terminal_guard::wakeOnResume(resizePipe[1]);
  active_ = true;
  decoder_ = KeyDecoder(unicode);
  escapeDelay_ = escapeDelayFrom(std::getenv("ESCDELAY"), kDefaultEscapeDelay);
  painter_ = std::make_unique<Painter>(std::move(seq));
  painter_->forget(rows, cols);
  writeAll(capability("smcup") + capability("civis"));
  grid_ = CellGrid{};
  repaint();
  return true;
}

void TtyTerminal::show(const CellGrid& grid, const LineSet&) {
  if (!active_) return;
  // The painter finds the changed cells itself; the grid is kept for a
  // repaint after a resize or a stop.
  grid_ = grid;
  repaint();
}

void TtyTerminal::repaint() { writeAll(painter_->paint(grid_)); }

void TtyTerminal::followResize() {
  char drained[64];
  while (::read(resizePipe[0], drained, sizeof drained) > 0) {
  }
  int rows = kScreenLines;
  int cols = kScreenColumns;
  windowSize(rows, cols);
  painter_->forget(rows, cols);
  repaint();
}

void TtyTerminal::restoreDisplay() {
  if (!active_) return;
  active_ = false;
  // The same sequence and modes as after a signal.
  terminal_guard::restoreNow();
  del_curterm(cur_term);
}

std::optional<KeyPress> TtyTerminal::nextKey() {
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

void TtyTerminal::ringBell() {
  [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, "\a", 1);
}

}  // namespace dualreflex
