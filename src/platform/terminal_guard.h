#pragma once

namespace dualreflex {

/// Gives the terminal back when the program is stopped from outside or
/// crashes: on SIGTERM, SIGHUP, SIGQUIT, SIGINT and the crash signals it puts
/// back the terminal modes, leaves the alternate screen and shows the cursor,
/// then lets the signal take its normal course.
namespace terminal_guard {

/// Saves the terminal modes of `inputFd` and installs the signal handlers;
/// the restore sequence goes to `outputFd`.
void install(int inputFd, int outputFd);
/// Records the control sequences that undo the program's screen; read from
/// the terminal description that is current when called.
void recordRestoreSequence();
/// Puts the terminal back now: the restore sequence and the saved modes. The
/// orderly end uses it too, so that both ends leave the same terminal. Safe
/// to call from a signal handler.
void restoreNow();
/// After an orderly restore: nothing more to undo.
void disarm();

}  // namespace terminal_guard
}  // namespace dualreflex
