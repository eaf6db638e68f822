#pragma once
// The reset of everything: every process-wide piece of state, back to the
// state at program start, as if the process had just begun. Tests run one
// session after another with it, and a session started afresh in the same
// process gives the same files and transcript as a fresh process.
//
// Each subsystem keeps its state in one struct whose member initializers are
// its values at program start, and registers its reset beside it
// (base/StateRegistry.h); the reset walks the registry from the top layer
// down. It is called from app/ because only the program (or a test) knows
// when a fresh start is wanted. The platform is not touched: whoever
// installed it replaces it (setPlatform).

namespace tarven {

void ResetProcessState();

}  // namespace tarven
