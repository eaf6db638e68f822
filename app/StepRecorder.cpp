#include "app/StepRecorder.h"

#include <cstdio>

#include "base/Errors.h"
#include "base/TextFormat.h"
#include "kernel/SimState.h"
#include "model/PredPrey.h"

namespace tarven {

namespace {

// Written once, at the first initialization: the "#" line names the values
// the run started from, and the parameters given in place of the model's
// own. Later replications append their rows.
void writeHeader() {
  StepRecorder.HeaderWritten = true;
  if (StepRecorder.Csv) {
    StepRecorder.File.Write("TIME,RABBITS,FOXES\n");
    return;
  }
  std::string given;
  for (const GivenParameter& p : GivenModelParameters()) {
    const std::string text = FormatGivenParameter(p);
    const std::size_t eq = text.find('=');
    given += "; " + text.substr(0, eq) + " " + text.substr(eq + 1);
  }
  const std::string header = "TIME\nRABBITS\nFOXES\n# " + ExperimentTitle + "; RABBITS INITIAL " +
                             FormatGeneral(RABBITS, 17) + "; FOXES INITIAL " +
                             FormatGeneral(FOXES, 17) + "; RABBITS MAXIMUM " +
                             FormatGeneral(RABBITSMAX, 17) + given + "; replication " +
                             std::to_string(Replication) + "\n";
  StepRecorder.File.Write(header);
}

void recordStep(double time, double rabbits, double foxes) {
  if (!StepRecorder.File.IsOpen()) return;
  if (!StepRecorder.HeaderWritten) writeHeader();
  // Each value as "%.17g" would write it, whatever the locale: the file is
  // read again exactly.
  const char separator = StepRecorder.Csv ? ',' : ' ';
  char line[3 * MaxShortestText + 3];
  char* p = WriteRoundTrip(line, time);
  *p++ = separator;
  p = WriteRoundTrip(p, rabbits);
  *p++ = separator;
  p = WriteRoundTrip(p, foxes);
  *p++ = '\n';
  StepRecorder.File.Write(std::string_view(line, static_cast<std::size_t>(p - line)));
}

}  // namespace

bool IsCsvName(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return tail == ".csv";
}

void StartRecording(const std::string& path) {
  StepRecorder.File.Open(path, OutputFile::Mode::Create, FileOwner::User);
  StepRecorder.HeaderWritten = false;
  StepRecorder.Csv = IsCsvName(path);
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
