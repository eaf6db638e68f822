#include "app/StepRecorder.h"

#include <cstdio>

#include "base/Errors.h"
#include "base/FileIO.h"
#include "base/TextFormat.h"
#include "kernel/SimState.h"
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
  const std::string header = "TIME\nRABBITS\nFOXES\n# " + ExperimentTitle +
                             "; RABBITS INITIAL " + FormatGeneral(RABBITS, 17) +
                             "; FOXES INITIAL " + FormatGeneral(FOXES, 17) +
                             "; RABBITS MAXIMUM " + FormatGeneral(RABBITSMAX, 17) +
                             "; replication " + std::to_string(Replication) + "\n";
  recordFile.Write(header);
  headerWritten = true;
}

void recordStep(double time, double rabbits, double foxes) {
  if (!recordFile.IsOpen()) return;
  if (!headerWritten) writeHeader();
  // Each value as "%.17g" would write it, whatever the locale: the file is
  // read again exactly.
  char line[3 * MaxShortestText + 3];
  char* p = WriteRoundTrip(line, time);
  *p++ = ' ';
  p = WriteRoundTrip(p, rabbits);
  *p++ = ' ';
  p = WriteRoundTrip(p, foxes);
  *p++ = '\n';
  recordFile.Write(std::string_view(line, static_cast<std::size_t>(p - line)));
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
