// The program: reads the command line, then either computes the designs it
// asks for or picks the real terminal, speaker and printer and runs the
// dialogue on them.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "base/run_error.h"
#include "base/utf8.h"

#include "calculator/program.h"
#include "cli/atomic_file.h"
#include "cli/excerpt.h"
#include "cli/options.h"
#include "cli/outputs.h"
#include "cli/runner.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "console/tone_player.h"
#include "platform/alsa_speaker.h"
#include "platform/cups_printer_port.h"
#include "platform/file_printer_port.h"
#include "platform/tty_terminal.h"
#include "printer/printer_output.h"

namespace {

// A closed standard descriptor would go to the next file the program opens (a
// report file would take the results as standard output, or the messages as
// standard error). Each closed one is held by /dev/null opened the other way
// round, so that it still fails as the closed one did: a read from standard
// input, a write to standard output or error. False when one cannot be held.
bool holdStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one, as those below it are open.
    if (::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) != fd) return false;
  }
  return true;
}

// Writes `text` and flushes it; false, with errno saying why, when either
// failed.
bool writtenWhole(std::FILE* to, const std::string& text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), to) == text.size();
  const int writeError = errno;
  if (std::fflush(to) != 0 || !written || std::ferror(to)) {
    if (!written && writeError != 0) errno = writeError;
    if (errno == 0) errno = EIO;
    return false;
  }
  return true;
}

// Where the reports go: the file of --paper, or the spooler.
std::unique_ptr<dualreflex::PrinterPort> printerFor(const dualreflex::Options& options) {
  if (options.paper) return std::make_unique<dualreflex::FilePrinterPort>(*options.paper);
  return std::make_unique<dualreflex::CupsPrinterPort>(options.printer);
}

// What went wrong with the printer, in words, where the port knows better
// than the error's number; empty otherwise.
std::string printerFault(const dualreflex::PrinterPort& port, std::uint16_t number) {
  using namespace dualreflex;
  if (const auto* file = dynamic_cast<const FilePrinterPort*>(&port)) {
    if (number != error::kDeviceIoError || file->failure() == 0) return {};
    return "the paper file '" + excerpt(file->path()) +
           "' cannot be written: " + std::strerror(file->failure());
  }
  if (number != error::kDeviceTimeout || CupsPrinterPort::libraryLoaded()) return {};
  return std::string("no spooler: the printing library ") + CupsPrinterPort::kLibrary +
         " cannot be loaded";
}

// A message for standard error: with no byte that a terminal of an 8-bit
// encoding takes for a C1 control, outside a UTF-8 locale.
std::string forTerminal(const std::string& text) {
  return dualreflex::utf8Terminal() ? text : dualreflex::withoutEightBitControls(text);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dualreflex;
  if (!holdStandardDescriptors()) return 1;
  // A write to a closed socket or pipe must fail with EPIPE, to be handled
  // where it happens, never end the program with the terminal in raw mode.
  std::signal(SIGPIPE, SIG_IGN);
  std::setlocale(LC_ALL, "");

  ParsedCommandLine parsed;
  try {
    parsed = parseCommandLine(argc, argv);
    if (parsed.options && parsed.options->designMode) {
      const Options& options = *parsed.options;
      const auto port = printerFor(options);
      const auto printerWords = [&port](std::uint16_t number) {
        return printerFault(*port, number);
      };
      DiskFileSystem files;
      return runDesigns(options, Outlets{stdin, stdout, stderr, files, *port, printerWords});
    }
  } catch (const std::bad_alloc&) {
    std::fputs("dualreflex: out of memory\n", stderr);
    return 1;
  }
  if (!parsed.options) {
    // The help or the version must reach standard output whole: a full disk
    // or a closed output is a failure, said on standard error.
    if (!parsed.out.empty() && !writtenWhole(stdout, parsed.out)) {
      std::fprintf(stderr, "dualreflex: write error: %s\n", std::strerror(errno));
      return 1;
    }
    std::fputs(forTerminal(parsed.err).c_str(), stderr);
    return parsed.exitStatus;
  }
  const Options& options = *parsed.options;

  Outcome outcome;
  std::unique_ptr<PrinterPort> port;
  try {
    port = printerFor(options);
    TtyTerminal terminal;
    // Shared with the tone thread, which may outlive everything here when
    // the sound library never returns; the bell uses no object of ours.
    TonePlayer tones(std::make_shared<AlsaSpeaker>(&TtyTerminal::ringBell));
    Screen screen(terminal, tones);
    LineInput input(screen, terminal);
    PrinterOutput paper(*port);
    Program program(screen, input, paper);
    outcome = program.run();
  } catch (const std::bad_alloc&) {
    // Only setting up can get here: the dialogue stops with error 14.
    std::fputs("Program too big to fit in memory", stdout);
    return 1;
  }
  // A paper file that failed says why.
  if (options.paper) {
    if (std::string words = printerFault(*port, outcome.errorNumber); !words.empty())
      outcome.reason = std::move(words);
  }
  // The terminal is back in its normal screen: the error line is written
  // once more where it stays, and what went wrong in words.
  if (!outcome.errorLine.empty()) std::fprintf(stderr, "%s\n", outcome.errorLine.c_str());
  if (!outcome.reason.empty())
    std::fprintf(stderr, "dualreflex: %s\n", forTerminal(outcome.reason).c_str());
  return outcome.exitStatus;
}
