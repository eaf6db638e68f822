#pragma once
// Everything process-wide, put back to the state at program start (tests).

namespace tarven {

void ResetProcessState();

}  // namespace tarven
