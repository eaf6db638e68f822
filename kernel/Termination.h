#pragma once
// Ways out of the program. Deep code never calls exit(): it throws one of
// these, `main` catches it, and every output file is flushed and closed on the
// way out.

#include <string>

#include "platform/FileIO.h"  // IOError

namespace tarven {

// The program ends here. status 0: a normal end (Quit, the status window
// closed, the end of a /so run); otherwise an error, with `reason` for stderr.
struct ProgramEnd {
  int status = 0;
  std::string reason;
};

// A fatal error of the simulation: shows "Execution error: " + text in an
// error box and, after the user closed it, ends the program.
[[noreturn]] void ExecutionError(const std::string& text);

}  // namespace tarven
