#include "windows/MessagePump.h"

#include <time.h>

#include <cstdint>

#include "base/Errors.h"

namespace tarven {

namespace {

// A monotonic clock that costs a few nanoseconds to read: it advances with
// the system's timer tick (1 to 10 ms, 4 ms on most desktops), which is fine
// enough for deciding whether a millisecond has passed.
std::int64_t coarseMilliseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

void RequestEndBySignal(int signal) {
  TerminateSignal = signal;
  TerminateRequested = 1;
  WakeWaits();
}

void CheckTermination() {
  if (TerminateRequested && HandlerDepth == 0) {
    if (TerminateSignal)
      throw ProgramEnd{128 + TerminateSignal, "ended by signal " + std::to_string(TerminateSignal)};
    throw ProgramEnd{0, ""};
  }
}

void Pump(PumpPoint point) {
  // The clock, every node activation, every drawing primitive and a long
  // integration pass here far more often than anyone can act: asking the
  // window system each time costs microseconds on a real display, more than
  // the simulation's own work. They ask it at most once a millisecond (a
  // click, a close or a key is still seen within a few); other points always
  // do. A signal's request to end is a flag, seen at every point. Without a
  // window system there is nothing to ask, and no clock to read.
  Platform& p = platform();
  if (point != PumpPoint::Other && !p.asksWindowSystem()) {
    p.skipPump(point);
  } else if (const std::int64_t now = coarseMilliseconds();
             point != PumpPoint::Other && now - MessagePump.LastPump < 1) {
    p.skipPump(point);
  } else {
    MessagePump.LastPump = now;
    p.pump(point);
  }
  CheckTermination();
}

void WaitRound(WaitKind kind) {
  CheckTermination();
  platform().waitForEvents(kind);
  CheckTermination();
}

}  // namespace tarven
