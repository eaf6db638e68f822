#pragma once
// The reset of everything: every process-wide piece of state, back to the
// state at program start, as if the process had just begun. Tests run one
// session after another with it, and a session started afresh in the same
// process gives the same files and transcript as a fresh process.
//
// Each subsystem keeps its state in one struct whose member initializers are
// its values at program start; the reset assigns a fresh one to each. It
// lives in app/ because it must reach every layer, the model and the
// recorder included. The platform is not touched: whoever installed it
// replaces it (setPlatform).

namespace tarven {

void ResetProcessState();

}  // namespace tarven
