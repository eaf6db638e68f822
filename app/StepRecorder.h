#pragma once
// `--record FILE`: every accepted integration step of the run, as a data file
// that the graphics dialog can draw again.

#include <string>

namespace tarven {

void StartRecording(const std::string& path);
// Flushes and closes the file; a failure throws IOError.
void FinishRecording();

}  // namespace tarven
