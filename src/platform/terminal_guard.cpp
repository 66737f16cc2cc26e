#include "platform/terminal_guard.h"

#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace dualreflex::terminal_guard {

namespace {

// Filled before any handler can run, read only by restoreNow.
int modesFd = -1;
int outFd = -1;
termios savedModes{};
bool haveModes = false;
char restoreSequence[256];
std::size_t restoreLength = 0;
std::atomic<bool> armed{false};

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGSEGV,
                            SIGBUS,  SIGFPE, SIGILL,  SIGABRT};

void onSignal(int signal) {
  restoreNow();
  // The handler was installed with SA_RESETHAND: the signal now does what it
  // would have done without the program.
  ::raise(signal);
}

void append(const char* capability) {
  if (capability == nullptr || capability == reinterpret_cast<char*>(-1)) return;
  const std::size_t n = std::strlen(capability);
  if (restoreLength + n > sizeof restoreSequence) return;
  std::memcpy(restoreSequence + restoreLength, capability, n);
  restoreLength += n;
}

}  // namespace

void install(int inputFd, int outputFd) {
  modesFd = inputFd;
  outFd = outputFd;
  haveModes = ::tcgetattr(inputFd, &savedModes) == 0;
  struct sigaction action {};
  action.sa_handler = onSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int s : kSignals) {
    struct sigaction previous {};
    // A signal that the parent left ignored (nohup, a background job) stays
    // ignored: the user asked for the program not to be stopped by it.
    if (::sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

void recordRestoreSequence() {
  restoreLength = 0;
  // Everything that the start may have switched on is switched off again.
  append(tigetstr(const_cast<char*>("sgr0")));
  append(tigetstr(const_cast<char*>("rmkx")));
  append(tigetstr(const_cast<char*>("rmcup")));
  append(tigetstr(const_cast<char*>("cnorm")));
  armed = true;
}

void restoreNow() {
  if (!armed.exchange(false)) return;
  if (restoreLength > 0) {
    [[maybe_unused]] const auto written = ::write(outFd, restoreSequence, restoreLength);
  }
  if (haveModes) ::tcsetattr(modesFd, TCSAFLUSH, &savedModes);
}

void disarm() { armed = false; }

}  // namespace dualreflex::terminal_guard
