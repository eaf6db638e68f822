#include "app/StepRecorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kernel/RunControl.h"
#include "kernel/SimState.h"
#include "kernel/TextFormat.h"
#include "kernel/Termination.h"
#include "model/PredPrey.h"

namespace tarven {

namespace {

std::FILE* recordFile = nullptr;
std::string recordPath;
bool headerWritten = false;

[[noreturn]] void fail(const char* what) {
  throw IOError(recordPath, std::string(what) + ": " + std::strerror(errno ? errno : EIO));
}

// Written once, at the first initialization: the "#" line names the values
// the run started from. Later replications append their rows.
void writeHeader() {
  const std::string header = "TIME\nRABBITS\nFOXES\n# " + ExperimentTitle +
                             "; RABBITS INITIAL " + FormatGeneral(RABBITS, 17) +
                             "; FOXES INITIAL " + FormatGeneral(FOXES, 17) +
                             "; RABBITS MAXIMUM " + FormatGeneral(RABBITSMAX, 17) +
                             "; replication " + std::to_string(Replication) + "\n";
  if (std::fwrite(header.data(), 1, header.size(), recordFile) != header.size())
    fail("cannot write");
  headerWritten = true;
}

void recordStep(double time, double rabbits, double foxes) {
  if (!recordFile) return;
  errno = 0;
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
  const auto length = static_cast<std::size_t>(p - line);
  if (std::fwrite(line, 1, length, recordFile) != length) fail("cannot write");
}

}  // namespace

void StartRecording(const std::string& path) {
  recordPath = path;
  errno = 0;
  recordFile = std::fopen(path.c_str(), "w");
  if (!recordFile) fail("cannot create");
  headerWritten = false;
  StepObserver = recordStep;
  InitObserver = [] {
    errno = 0;
    if (recordFile && !headerWritten) writeHeader();
  };
}

void FinishRecording() noexcept {
  if (!recordFile) return;
  std::fclose(recordFile);
  recordFile = nullptr;
  StepObserver = nullptr;
  InitObserver = nullptr;
}

}  // namespace tarven
