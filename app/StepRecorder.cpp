#include "app/StepRecorder.h"

#include <cstdio>

#include "kernel/RunControl.h"
#include "kernel/SimState.h"
#include "kernel/Termination.h"
#include "model/PredPrey.h"

namespace tarven {

namespace {

// Every write is checked, and a write that fails leaves only whole rows
// behind (see OutputFile).
OutputFile recordFile;
bool headerWritten = false;

// Written once, at the first initialization: the "#" line names the values
// the run started from. Later replications append their rows.
void writeHeader() {
  char context[256];
  std::snprintf(context, sizeof context,
                "# %s; RABBITS INITIAL %.17g; FOXES INITIAL %.17g; RABBITS MAXIMUM %.17g; "
                "replication %d",
                ExperimentTitle.empty() ? "" : ExperimentTitle.c_str(), RABBITS, FOXES,
                RABBITSMAX, Replication);
  recordFile.Write("TIME\nRABBITS\nFOXES\n");
  recordFile.Write(context);
  recordFile.Write("\n");
  headerWritten = true;
}

void recordStep(double time, double rabbits, double foxes) {
  if (!recordFile.IsOpen()) return;
  if (!headerWritten) writeHeader();
  char row[80];
  const int n = std::snprintf(row, sizeof row, "%.17g %.17g %.17g\n", time, rabbits, foxes);
  recordFile.Write(std::string_view(row, static_cast<std::size_t>(n)));
}

}  // namespace

void StartRecording(const std::string& path) {
  recordFile.Open(path, OutputFile::Mode::Create, FileOwner::User);
  headerWritten = false;
  StepObserver = recordStep;
  InitObserver = [] {
    if (recordFile.IsOpen() && !headerWritten) writeHeader();
  };
}

void FinishRecording() {
  StepObserver = nullptr;
  InitObserver = nullptr;
  recordFile.Close();
}

}  // namespace tarven
