#include "windows/MessagePump.h"

#include "kernel/Termination.h"

namespace tarven {

void CheckTermination() {
  if (TerminateRequested && HandlerDepth == 0) {
    if (TerminateSignal)
      throw ProgramEnd{128 + TerminateSignal, "ended by signal " + std::to_string(TerminateSignal)};
    throw ProgramEnd{0, ""};
  }
}

void Pump(PumpPoint point) {
  platform().pump(point);
  CheckTermination();
}

void WaitRound(WaitKind kind) {
  CheckTermination();
  platform().waitForEvents(kind);
  CheckTermination();
}

}  // namespace tarven
