#pragma once
// `--record FILE`: every accepted integration step of the run, as a data file
// that the graphics dialog can draw again, or, for a name ending in ".csv",
// as comma-separated values that a spreadsheet reads.

#include <string>

#include "base/FileIO.h"
#include "base/StateRegistry.h"

namespace tarven {

struct StepRecorderState {
  // Every write is checked, and a write that fails leaves only whole rows
  // behind (see OutputFile).
  OutputFile File;
  // The "#" line naming the run is written once, at the first
  // initialization.
  bool HeaderWritten = false;
  // A header row TIME,RABBITS,FOXES and rows of values between commas.
  bool Csv = false;
};

// Assigning a fresh one closes the file (ResetProcessState).
inline StepRecorderState StepRecorder;
inline const StateRegistration StepRecorderReset{StateLevel::App, "StepRecorderState",
                                                 [] { StepRecorder = {}; }};

// True for a name that asks for comma-separated values (".csv", any case).
bool IsCsvName(const std::string& path);
void StartRecording(const std::string& path);
// Flushes and closes the file; a failure throws IOError.
void FinishRecording();

}  // namespace tarven
