#include "platform/terminal_guard.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/terminfo.h"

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
// For a stop and its continuation: the program's modes, what takes the
// terminal again, and where to ask for a repaint.
termios programModes{};
char resumeSequence[128];
std::size_t resumeLength = 0;
int wakeFd = -1;

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGSEGV,
                            SIGBUS,  SIGFPE, SIGILL,  SIGABRT};

void onSignal(int signal) {
  restoreNow();
  // The handler was installed with SA_RESETHAND: the signal now does what it
  // would have done without the program.
  ::raise(signal);
}

// A stop from outside (kill -TSTP; Ctrl+Z is a key in raw mode): the shell
// gets its terminal back while the program is stopped, and the program takes
// it again and repaints when it continues.
void onStop(int) {
  const int saved = errno;
  if (armed.load()) {
    [[maybe_unused]] auto written = ::write(outFd, restoreSequence, restoreLength);
    if (haveModes) ::tcsetattr(modesFd, TCSADRAIN, &savedModes);
  }
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);  // stopped here until SIGCONT, whose handler takes the terminal again
  struct sigaction again {};
  again.sa_handler = onStop;
  sigemptyset(&again.sa_mask);
  ::sigaction(SIGTSTP, &again, nullptr);
  errno = saved;
}

// Continued after any stop: after SIGTSTP, whose handler gave the terminal
// back, and after SIGSTOP, which no program can catch, while the shell took
// the terminal and set its own modes. The program's modes and screen again,
// and a repaint of what the shell wrote over.
void onContinue(int) {
  const int saved = errno;
  if (armed.load()) {
    ::tcsetattr(modesFd, TCSADRAIN, &programModes);
    [[maybe_unused]] auto written = ::write(outFd, resumeSequence, resumeLength);
    if (wakeFd >= 0) written = ::write(wakeFd, "c", 1);
  }
  errno = saved;
}

void append(char* buffer, std::size_t size, std::size_t& length, const std::string& sequence) {
  if (length + sequence.size() > size) return;
  std::memcpy(buffer + length, sequence.data(), sequence.size());
  length += sequence.size();
}

void append(const std::string& sequence) {
  append(restoreSequence, sizeof restoreSequence, restoreLength, sequence);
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
  struct sigaction stopBefore {};
  if (::sigaction(SIGTSTP, nullptr, &stopBefore) == 0 && stopBefore.sa_handler != SIG_IGN) {
    struct sigaction stop {};
    stop.sa_handler = onStop;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTSTP, &stop, nullptr);
  }
  struct sigaction resume {};
  resume.sa_handler = onContinue;
  resume.sa_flags = SA_RESTART;
  sigemptyset(&resume.sa_mask);
  ::sigaction(SIGCONT, &resume, nullptr);
  for (const int s : kSignals) {
    struct sigaction previous {};
    // A signal that the parent left ignored (nohup, a background job) stays
    // ignored: the user asked for the program not to be stopped by it.
    if (::sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

void recordRestoreSequence(const terminfo::Capabilities& capabilities) {
  using terminfo::Str;
  restoreLength = 0;
  // Everything that the start may have switched on is switched off again.
  for (const Str undo : {Str::sgr0, Str::rmkx, Str::rmcup, Str::cnorm})
    append(capabilities.out(undo));
  resumeLength = 0;
  for (const Str again : {Str::smcup, Str::civis})
    append(resumeSequence, sizeof resumeSequence, resumeLength, capabilities.out(again));
  ::tcgetattr(modesFd, &programModes);
  armed = true;
}

void wakeOnResume(int fd) { wakeFd = fd; }

void restoreNow() {
  if (!armed.exchange(false)) return;
  if (restoreLength > 0) {
    [[maybe_unused]] const auto written = ::write(outFd, restoreSequence, restoreLength);
  }
  if (haveModes) ::tcsetattr(modesFd, TCSAFLUSH, &savedModes);
}

void disarm() { armed = false; }

}  // namespace dualreflex::terminal_guard
