#pragma once
// `--new-folder`: the program runs in a folder of its own, made for this
// launch under the user's documents folder, so that a launch from the
// desktop menu (whose working folder is the home folder) neither deletes nor
// leaves output files among the person's own, and two launches never meet
// in one folder.

#include <ctime>
#include <string>

#include "app/CommandLine.h"

namespace tarven {

// The user's documents folder as `xdg-user-dir DOCUMENTS` names it, else the
// home folder ($HOME, else the password database's).
std::string DocumentsFolder();

// The name of the folder for a launch at `when` (local time):
// "YYYY-MM-DD HH.MM.SS", with " (N)" from N = 2 on for the N-th launch in
// the same second.
std::string LaunchFolderName(std::tm when, int n);

// Makes BASE/predprey/<name>/ with a name no folder had (the first of
// LaunchFolderName's that mkdir creates, so that two launches in the same
// second get two folders) and makes it the working folder. The paths in
// `options` are taken relative to the folder the program was started in, as
// the person typed them, so they are made absolute first. Returns the new
// folder, or throws IOError naming what failed.
std::string EnterNewFolder(CommandLine& options, const std::string& base);

}  // namespace tarven
