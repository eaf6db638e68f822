#include "app/ProcessState.h"

#include "base/StateRegistry.h"

namespace tarven {

void ResetProcessState() {
  // From the top layer down: the files are closed (and flushed) by the
  // resets of their owners, before base/ forgets what was written and
  // whether a copy failed.
  ResetRegisteredStates();
}

}  // namespace tarven
