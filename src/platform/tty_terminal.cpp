#include "platform/tty_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "platform/terminal_guard.h"
#include "platform/terminfo.h"

namespace dualreflex {

namespace {

constexpr int kLongestEscapeDelay = 10000;
constexpr int kWhite = 7;
constexpr int kBlack = 0;

// Written by the SIGWINCH handler and, after a stop, by the terminal guard
// (wakeOnResume); nextKey waits on it and followResize empties it.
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

// A capability that takes numbers, as a function of them; empty when absent.
template <typename... Numbers>
std::function<std::string(Numbers...)> parametrized(const terminfo::Capabilities& capabilities,
                                                    terminfo::Str name) {
  const std::string& held = capabilities.held(name);
  if (held.empty()) return {};
  return [held](Numbers... numbers) { return terminfo::withParameters(held, numbers...); };
}

// Only a full reset of the attributes (sgr0, or SGR 0) ends standout in
// entries such as ansi and vt100: it ends the colours too.
bool resetsEverything(const std::string& sequence, const std::string& sgr0) {
  return sequence == sgr0 || sequence == "\x1b[m" || sequence == "\x1b[0m";
}

}  // namespace

TerminalSequences sequencesOfTerminal(const terminfo::Capabilities& capabilities, bool unicode) {
  using terminfo::Str;
  const auto out = [&capabilities](Str s) { return capabilities.out(s); };
  TerminalSequences seq;
  seq.moveTo = parametrized<int, int>(capabilities, Str::cup);
  seq.columnTo = parametrized<int>(capabilities, Str::hpa);
  seq.lineTo = parametrized<int>(capabilities, Str::vpa);
  seq.forwardBy = parametrized<int>(capabilities, Str::cuf);
  seq.backBy = parametrized<int>(capabilities, Str::cub);
  seq.forward = out(Str::cuf1);
  seq.back = out(Str::cub1);
  seq.up = out(Str::cuu1);
  seq.down = out(Str::cud1);
  seq.lineStart = out(Str::cr);
  seq.clear = out(Str::clear);
  seq.eraseLine = out(Str::el);
  const std::string& setaf = capabilities.held(Str::setaf);
  const std::string& setab = capabilities.held(Str::setab);
  if (capabilities.number(terminfo::Num::colors) >= 8 && !setaf.empty() && !setab.empty()) {
    seq.colours = terminfo::withParameters(setaf, kWhite) + terminfo::withParameters(setab, kBlack);
  }
  const std::string standout = out(Str::smso);
  seq.reverseOn = out(Str::rev);
  if (seq.reverseOn.empty()) seq.reverseOn = standout;
  // Reverse ends alone only where the entry says how: its standout is
  // reverse, and ending standout keeps the other attributes. Elsewhere every
  // attribute is reset and the colours are set again.
  const std::string endStandout = out(Str::rmso);
  const std::string reset = out(Str::sgr0);
  if (standout == seq.reverseOn && !endStandout.empty() && !resetsEverything(endStandout, reset)) {
    seq.reverseOff = endStandout;
  } else if (!reset.empty()) {
    seq.reverseOff = reset + seq.colours;
  }
  seq.erasesInColour = seq.colours.empty() || capabilities.flag(terminfo::Flag::bce);
  seq.unicode = unicode;
  return seq;
}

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

std::string termSetting(const char* term) {
  if (term == nullptr) return "TERM (unset)";
  if (*term == '\0') return "TERM (empty)";
  std::string shown = "TERM=";
  // A message shows no control character raw; no terminal type's name has a
  // byte of 128 and more, which may be one in the terminal's character set.
  for (const char c : std::string_view(term)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xf];
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string unknownTerminalType(const char* term, int setuptermStatus) {
  if (term == nullptr || *term == '\0') {
    return std::string("the terminal type is not known: ") +
           (term == nullptr ? "TERM is not set" : "TERM is empty");
  }
  if (setuptermStatus < 0) {
    return "no terminal description can be read for " + termSetting(term) +
           " (no terminfo database)";
  }
  return "the terminal type " + termSetting(term) + " is not known (no terminfo entry)";
}

std::string lackingCapabilities(const TerminalSequences& seq) {
  std::string lacking;
  const auto lacks = [&lacking](bool missing, const char* what) {
    if (!missing) return;
    if (!lacking.empty()) lacking += ", ";
    lacking += what;
  };
  lacks(!seq.moveTo, "place the cursor (cup)");
  lacks(seq.clear.empty(), "clear the screen (clear)");
  lacks(seq.reverseOn.empty(), "show reverse video (rev, smso)");
  lacks(!seq.reverseOn.empty() && seq.reverseOff.empty(), "end reverse video (rmso, sgr0)");
  return lacking;
}

TtyTerminal::TtyTerminal() = default;

TtyTerminal::~TtyTerminal() { restoreDisplay(); }

std::string TtyTerminal::whyUnavailable() const {
  return why_.empty() ? std::string() : "no suitable screen: " + why_;
}

bool TtyTerminal::selectDisplayMode() {
  why_.clear();
  const bool input = ::isatty(STDIN_FILENO) != 0;
  const bool output = ::isatty(STDOUT_FILENO) != 0;
  if (!input || !output) {
    why_ = input    ? "standard output is not a terminal"
           : output ? "standard input is not a terminal"
                    : "standard input and output are not terminals";
    return false;
  }
  // The terminal type must be known and able to place the cursor and clear,
  // and the window must hold the whole grid.
  int status = 0;
  if (!terminfo::load(nullptr, STDOUT_FILENO, status)) {
    why_ = unknownTerminalType(std::getenv("TERM"), status);
    return false;
  }
  // Read once: the painter, the guard and the key decoder take it from here.
  const auto capabilities = terminfo::Capabilities::ofCurrentTerminal();
  int rows = capabilities.number(terminfo::Num::height);
  int cols = capabilities.number(terminfo::Num::width);
  windowSize(rows, cols);
  const bool unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  TerminalSequences seq = sequencesOfTerminal(capabilities, unicode);
  if (const std::string lacking = lackingCapabilities(seq); !lacking.empty()) {
    why_ = "the terminal type " + termSetting(std::getenv("TERM")) + " cannot " + lacking;
    terminfo::unload();
    return false;
  }
  if (rows < kScreenLines || cols < kScreenColumns) {
    why_ = "the window is " + std::to_string(cols) + " x " + std::to_string(rows) +
           ", smaller than " + std::to_string(kScreenColumns) + " x " +
           std::to_string(kScreenLines);
    terminfo::unload();
    return false;
  }

  // The guard goes in before the modes change, so that the modes it saves
  // are the user's and a signal from here on gives them back.
  terminal_guard::install(STDIN_FILENO, STDOUT_FILENO);
  watchResizes();
  if (!enterRawMode()) {
    why_ = std::string("the terminal's modes cannot be set: ") + std::strerror(errno);
    terminal_guard::disarm();
    terminfo::unload();
    return false;
  }
  terminal_guard::recordRestoreSequence(capabilities);
  terminal_guard::wakeOnResume(resizePipe[1]);
  active_ = true;
  // The terminal's own key strings, on top of the decoder's rules.
  decoder_ = KeyDecoder(unicode, learnedKeys(capabilities.keys()));
  escapeDelay_ = escapeDelayFrom(std::getenv("ESCDELAY"), kDefaultEscapeDelay);
  painter_ = std::make_unique<Painter>(std::move(seq));
  painter_->forget(rows, cols);
  writeAll(capabilities.out(terminfo::Str::smcup) + capabilities.out(terminfo::Str::civis));
  writeAll(painter_->paint(CellGrid{}));
  return true;
}

void TtyTerminal::show(const CellGrid& grid) {
  if (!active_) return;
  // The painter finds the changed cells itself, and keeps the grid for a
  // repaint after a resize or a stop.
  writeAll(painter_->paint(grid));
}

void TtyTerminal::followResize() {
  char drained[64];
  while (::read(resizePipe[0], drained, sizeof drained) > 0) {
  }
  int rows = kScreenLines;
  int cols = kScreenColumns;
  windowSize(rows, cols);
  painter_->forget(rows, cols);
  writeAll(painter_->repaint());
}

void TtyTerminal::restoreDisplay() {
  if (!active_) return;
  active_ = false;
  // Where the shell's prompt goes on a terminal without an alternate screen.
  writeAll(painter_->leave());
  // The same sequence and modes as after a signal.
  terminal_guard::restoreNow();
  terminfo::unload();
}

std::optional<KeyPress> TtyTerminal::nextKey() {
  for (;;) {
    if (const auto key = decoder_.take()) return key;
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {resizePipe[0], POLLIN, 0}};
    // Held bytes may be the start of a longer key: wait for its rest only
    // as long as the escape delay, or the rest of a character a while longer.
    const int ready = ::poll(watched, 2, decoder_.wait(escapeDelay_));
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
