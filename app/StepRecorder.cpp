#include "app/StepRecorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kernel/RunControl.h"
#include "kernel/SimState.h"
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
  char context[256];
  std::snprintf(context, sizeof context,
                "# %s; RABBITS INITIAL %.17g; FOXES INITIAL %.17g; RABBITS MAXIMUM %.17g; "
                "replication %d",
                ExperimentTitle.empty() ? "" : ExperimentTitle.c_str(), RABBITS, FOXES,
                RABBITSMAX, Replication);
  if (std::fprintf(recordFile, "TIME\nRABBITS\nFOXES\n%s\n", context) < 0) fail("cannot write");
  headerWritten = true;
}

void recordStep(double time, double rabbits, double foxes) {
  if (!recordFile) return;
  errno = 0;
  if (!headerWritten) writeHeader();
  if (std::fprintf(recordFile, "%.17g %.17g %.17g\n", time, rabbits, foxes) < 0)
    fail("cannot write");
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
