#pragma once
// The run time's points of message processing. Window handlers run inside
// them and only leave flags behind; when a handler asked the program to end
// (the status window was closed, a signal arrived), the outermost pump
// unwinds to `main` by throwing ProgramEnd, never through a window handler.

#include <csignal>
#include <cstdint>

#include "base/StateRegistry.h"
#include "platform/Platform.h"

namespace tarven {

struct MessagePumpState {
  // Set by the status window's close handler and by the signal handler.
  volatile std::sig_atomic_t TerminateRequested = 0;
  volatile std::sig_atomic_t TerminateSignal = 0;
  // How many window handlers are running on the stack now.
  int HandlerDepth = 0;
  // When messages were last processed at a frequent pump point, in
  // milliseconds of a coarse monotonic clock.
  std::int64_t LastPump = -1'000'000;
  // When the output files were last flushed during a run.
  std::int64_t LastFlush = 0;
  // Frequent points passed without a window system, for reading the clock
  // only now and then.
  std::uint32_t QuietPoints = 0;
};

inline MessagePumpState MessagePump;
inline const StateRegistration MessagePumpReset{StateLevel::Interaction, "MessagePumpState",
                                                [] { MessagePump = {}; }};

inline volatile std::sig_atomic_t& TerminateRequested = MessagePump.TerminateRequested;
inline volatile std::sig_atomic_t& TerminateSignal = MessagePump.TerminateSignal;
inline int& HandlerDepth = MessagePump.HandlerDepth;

struct HandlerScope {
  HandlerScope() { ++HandlerDepth; }
  ~HandlerScope() { --HandlerDepth; }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};

// A signal asked the program to end: the flags the next point of message
// processing looks at, and a wait sleeping for the window system woken to
// look. Safe in a signal handler.
void RequestEndBySignal(int signal);
// Memory ran short inside a library, which was given room to finish: the
// run ends at the next point of message processing as out of memory
// (MemoryRanOut), and a wait is woken to get there. Safe inside malloc.
void RequestEndForLackOfMemory();

// Processes pending messages once.
void Pump(PumpPoint point = PumpPoint::Other);
// Blocks until something arrives and processes it (one round of a wait).
// Whatever the output files hold is on disk before it blocks.
void WaitRound(WaitKind kind);
// Throws ProgramEnd (MemoryRanOut when memory ran short) when an end was
// requested and no handler is running. Passed at every event, twice: the
// look at the flags is inline, the way out is not.
[[noreturn]] void EndAsRequested();
inline void CheckTermination() {
  if (TerminateRequested && HandlerDepth == 0) EndAsRequested();
}

}  // namespace tarven
