#pragma once
// The run time's points of message processing. Window handlers run inside
// them and only leave flags behind; when a handler asked the program to end
// (the status window was closed, a signal arrived), the outermost pump
// unwinds to `main` by throwing ProgramEnd, never through a window handler.

#include <csignal>

#include "platform/Platform.h"

namespace tarven {

// Set by the status window's close handler and by SIGINT/SIGTERM.
inline volatile std::sig_atomic_t TerminateRequested = 0;
inline volatile std::sig_atomic_t TerminateSignal = 0;
// How many window handlers are running on the stack now.
inline int HandlerDepth = 0;

struct HandlerScope {
  HandlerScope() { ++HandlerDepth; }
  ~HandlerScope() { --HandlerDepth; }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};

// Processes pending messages once.
void Pump(PumpPoint point = PumpPoint::Other);
// Blocks until something arrives and processes it (one round of a wait).
void WaitRound(WaitKind kind);
// Throws ProgramEnd when an end was requested and no handler is running.
void CheckTermination();

}  // namespace tarven
