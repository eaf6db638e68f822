#pragma once
// A fatal error of the simulation.

#include <string>

#include "base/Errors.h"

namespace tarven {

// Shows "Execution error: " + text in an error box and, after the user closed
// it, ends the program.
[[noreturn]] void ExecutionError(const std::string& text);

}  // namespace tarven
