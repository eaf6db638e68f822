#pragma once
// The ways the program can end early, as types every layer can throw. Deep
// code never calls exit(): it throws, `main` catches, and every output file
// is flushed and closed on the way out.

#include <stdexcept>
#include <string>

namespace tarven {

// The program ends here. status 0: a normal end (Quit, the status window
// closed, the end of a /so run); otherwise an error, with `reason` for stderr.
struct ProgramEnd {
  int status = 0;
  std::string reason;
};

// A fault of the simulation found where no user can be reached: the
// integrator, deep inside a node's procedure, cannot go on. The main loop,
// which activated the node, shows it as an execution error and ends the
// program.
class SimulationFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The run time's input/output error: a file could not be created, opened,
// read, written, closed or renamed.
class IOError : public std::runtime_error {
 public:
  IOError(const std::string& file, const std::string& reason)
      : std::runtime_error("I/O error on \"" + file + "\": " + reason),
        file_(file),
        reason_(reason) {}
  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_, reason_;
};

}  // namespace tarven
