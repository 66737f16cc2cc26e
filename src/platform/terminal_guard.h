#pragma once

#include "platform/terminfo.h"

namespace dualreflex {

/// Gives the terminal back when the program is stopped from outside or
/// crashes: on SIGTERM, SIGHUP, SIGQUIT, SIGINT and the crash signals it puts
/// back the terminal modes, leaves the alternate screen and shows the cursor,
/// then lets the signal take its normal course. On SIGTSTP it does the same
/// while the program is stopped; after any stop (SIGSTOP too) it takes the
/// terminal again when the program continues.
namespace terminal_guard {

/// Saves the terminal modes of `inputFd` and installs the signal handlers;
/// the restore sequence goes to `outputFd`.
void install(int inputFd, int outputFd);
/// Records the control sequences that undo the program's screen and take it
/// again after a stop, from the terminal's capabilities, and the program's
/// modes, which must be set by then.
void recordRestoreSequence(const terminfo::Capabilities& capabilities);
/// After a stop (SIGTSTP or SIGSTOP) and the continuation, a byte is written to `fd`:
/// the terminal's contents must be painted again.
void wakeOnResume(int fd);
/// Puts the terminal back now: the restore sequence and the saved modes. The
/// orderly end uses it too, so that both ends leave the same terminal. Safe
/// to call from a signal handler.
void restoreNow();
/// After an orderly restore: nothing more to undo.
void disarm();

}  // namespace terminal_guard
}  // namespace dualreflex
