#pragma once
// The files the program has written to: a transcript's closing lines hold a
// fingerprint of each, so that a replay can tell it made the same files.

#include <string>
#include <vector>

namespace tarven {

// Every file opened for writing since the start (or the last Forget), each
// once, by the name it was opened with, in the order first opened.
const std::vector<std::string>& WrittenFiles();
void ForgetWrittenFiles();

}  // namespace tarven
