/*
 * Shows a fatal simulation error in an error box, then ends the program by throwing ProgramEnd.
 */
#include "kernel/Termination.h"

#include "windows/Dialogs.h"

namespace tarven {

void ExecutionError(const std::string& text) {
  const std::string message = "Execution error: " + text;
  ShowError(message);
  throw ProgramEnd{1, message};
}

}  // namespace tarven
