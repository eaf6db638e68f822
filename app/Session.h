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

}  // namespace tarven
