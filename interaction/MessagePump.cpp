#include "interaction/MessagePump.h"

#include <time.h>

#include <cstdint>

#include "base/Errors.h"
#include "base/FileIO.h"
#include "base/MemoryReserve.h"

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

void RequestEndForLackOfMemory() {
  MemoryRanShort = 1;
  TerminateRequested = 1;
  WakeWaits();
}

void EndAsRequested() {
  if (MemoryRanShort) throw MemoryRanOut{};
  if (TerminateSignal)
    throw ProgramEnd{128 + TerminateSignal, "ended by signal " + std::to_string(TerminateSignal)};
  throw ProgramEnd{0, ""};
}

namespace {

// The points that read the clock: for the flush, and to ask the window
// system at most once a millisecond. Apart from Pump, so that the point
// without a window system passed 63 times in 64 keeps no frame of its own.
[[gnu::noinline]] void pumpByTheClock(Platform& p, PumpPoint point) {
  const bool asks = p.asksWindowSystem();
  const std::int64_t now = coarseMilliseconds();
  // Once a second of a run the trace and the record go to disk; never in the
  // middle of a drawing, which an error must not cut in two, nor inside a
  // window handler, through which no error may pass.
  if (point != PumpPoint::Drawing && HandlerDepth == 0 && now - MessagePump.LastFlush >= 1000) {
    MessagePump.LastFlush = now;
    OutputFile::FlushAll();
  }
  if (point != PumpPoint::Other && (!asks || now - MessagePump.LastPump < 1)) {
    p.skipPump(point);
  } else {
    MessagePump.LastPump = now;
    p.pump(point);
  }
}

}  // namespace

void Pump(PumpPoint point) {
  // The clock, every node activation, every drawing primitive and a long
  // integration pass here far more often than anyone can act: asking the
  // window system each time costs microseconds on a real display, more than
  // the simulation's own work. They ask it at most once a millisecond (a
  // click, a close or a key is still seen within a few); other points always
  // do. A signal's request to end is a flag, seen at every point. A platform
  // that chooses for itself (asksWindowSystem false: headless, with nothing
  // to ask, and the Qt platform, which reads its own clock in skipPump) gets
  // every frequent point there, and the clock is read here only at every
  // 64th, for the once-a-second flush.
  Platform& p = platform();
  if (point != PumpPoint::Other && !p.asksWindowSystem() && (++MessagePump.QuietPoints & 63) != 0) {
    p.skipPump(point);
  } else {
    pumpByTheClock(p, point);
  }
  CheckTermination();
}

void WaitRound(WaitKind kind) {
  CheckTermination();
  if (HandlerDepth == 0) OutputFile::FlushAll();
  platform().waitForEvents(kind);
  CheckTermination();
}

}  // namespace tarven
