#include "app/StepRecorder.h"

#include <cstdio>

#include "base/Errors.h"
#include "base/TextFormat.h"
#include "kernel/SimState.h"
#include "model/PredPrey.h"

namespace tarven {

namespace {

// Written once, at the first initialization: the "#" line names the values
// the run started from. Later replications append their rows.
void writeHeader() {
  const std::string header = "TIME\nRABBITS\nFOXES\n# " + ExperimentTitle + "; RABBITS INITIAL " +
                             FormatGeneral(RABBITS, 17) + "; FOXES INITIAL " +
                             FormatGeneral(FOXES, 17) + "; RABBITS MAXIMUM " +
                             FormatGeneral(RABBITSMAX, 17) + "; replication " +
                             std::to_string(Replication) + "\n";
  StepRecorder.File.Write(header);
  StepRecorder.HeaderWritten = true;
}

void recordStep(double time, double rabbits, double foxes) {
  if (!StepRecorder.File.IsOpen()) return;
  if (!StepRecorder.HeaderWritten) writeHeader();
  // Each value as "%.17g" would write it, whatever the locale: the file is
  // read again exactly.
  char line[3 * MaxShortestText + 3];
  char* p = WriteRoundTrip(line, time);
  *p++ = ' ';
  p = WriteRoundTrip(p, rabbits);
  *p++ = ' ';
  p = WriteRoundTrip(p, foxes);
  *p++ = '\n';
  StepRecorder.File.Write(std::string_view(line, static_cast<std::size_t>(p - line)));
}

}  // namespace

void StartRecording(const std::string& path) {
  StepRecorder.File.Open(path, OutputFile::Mode::Create, FileOwner::User);
  StepRecorder.HeaderWritten = false;
  StepObserver = recordStep;
  InitObserver = [] {
    if (StepRecorder.File.IsOpen() && !StepRecorder.HeaderWritten) writeHeader();
  };
}

void FinishRecording() {
  StepObserver = nullptr;
  InitObserver = nullptr;
  StepRecorder.File.Close();
}

}  // namespace tarven
