#pragma once
// One session of the program, from its options to its exit status: the
// scripted user, the platform (the desktop's, or the headless one), the
// model, the recording, the run, and every file flushed and closed on the
// way out. `main` runs one; a test may run several in one process, each
// after ResetProcessState.

#include "app/CommandLine.h"

namespace tarven {

// Returns the exit status. `argc` and `argv` go to the window system.
int RunSession(const CommandLine& options, int& argc, char** argv);

// Flushes and closes every file the session wrote; returns the exit status,
// which becomes 2 when a file could not be written or closed and the status
// promised complete files (0, or 128+N after a signal).
int CloseSessionFiles(int status);

// While the program starts (from before the libraries' own initialisation
// until the run begins), a library that aborts or crashes for want of memory
// ends it with "cannot start" and status 1; the folder's lock is removed
// once StartUpHoldsTheLock said it is this program's. The guard object
// gives the crashes back to what had them before (the system, or a
// sanitizer's reports) when start-up is done.
void GuardStartUpFromCrashes() noexcept;
// Ends the program before its run: "cannot start: WHAT (out of memory?)".
[[noreturn]] void CannotStartForLackOfMemory(const char* what) noexcept;
void StartUpHoldsTheLock() noexcept;
class StartUpCrashGuard {
 public:
  StartUpCrashGuard();
  ~StartUpCrashGuard();
  StartUpCrashGuard(const StartUpCrashGuard&) = delete;
  StartUpCrashGuard& operator=(const StartUpCrashGuard&) = delete;
};

// Memory ran out inside a library with no room left to give it: the files
// are closed, "Out of memory at time T" is said on stderr, and the exit
// status is returned for the caller to end the process with at once.
int EndForLackOfMemory() noexcept;

}  // namespace tarven
