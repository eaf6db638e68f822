#pragma once
// The program's command line, read the way GNU programs read theirs: long
// options with their value as the next word or after "=", unambiguous
// abbreviations, options and words in any order, "--" ending the options.

#include <string>
#include <vector>

#include "model/PredPrey.h"

namespace tarven {

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  std::string error;  // for Action::Error: what is wrong, as one line

  bool headless = false;
  // --new-folder: run in a folder of its own under the documents folder.
  bool newFolder = false;
  std::string script, transcript, batchDir, record;
  // --set NAME=VALUE, in the order given (a later one for the same name wins).
  std::vector<GivenParameter> parameters;
  // The words that are not options: nothing, or the /so switch alone.
  std::vector<std::string> positional;
};

// `args` as main receives them, the program's name first.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace tarven
