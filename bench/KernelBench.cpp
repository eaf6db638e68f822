// The simulation without any drawing: the whole basic experiment from the
// entry sequence to the end of the run (headless, trace off, every prompt
// confirmed), and one integrator step of the predator-prey equations. Then
// the texts written at every event: the clock as the status window shows
// it and a `--record` row, each beside the C library's printf that wrote it
// before (same text; printf also follows the process locale).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "app/ProcessState.h"
#include "base/Errors.h"
#include "base/TextFormat.h"
#include "graphics/GraphRecord.h"
#include "interaction/OutputFiles.h"
#include "kernel/Integrator.h"
#include "kernel/SimState.h"
#include "model/PredPrey.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/script/ScriptedUser.h"
#include "run/MainLoop.h"

using namespace tarven;

namespace {

void InWorkDir() {
  static std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / "predprey-bench";
    std::filesystem::create_directories(d);
    return d;
  }();
  std::filesystem::current_path(dir);
}

void BM_BasicExperimentWithoutDrawing(benchmark::State& state) {
  InWorkDir();
  std::int64_t events = 0;
  for (auto _ : state) {
    ResetProcessState();
    setPlatform(std::make_unique<HeadlessPlatform>(std::make_unique<ScriptedUser>()));
    InstallPredPreyModel();
    GraphCount = 0;  // no graphs: nothing is drawn
    try {
      RunProgram({"/so"});
    } catch (const ProgramEnd&) {
    }
    events += static_cast<std::int64_t>(TIME / 0.125);
    StandardOutputFile.Close();
  }
  state.counters["events/s"] =
      benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
  setPlatform(nullptr);
}
BENCHMARK(BM_BasicExperimentWithoutDrawing)->Unit(benchmark::kMillisecond);

void BM_IntegratorStep(benchmark::State& state) {
  ResetProcessState();
  InstallPredPreyModel();
  SetPredPreyParameters();
  for (auto _ : state) {
    Y[1] = 1000.0;
    Y[2] = 750.0;
    TIME = 0.0;
    Step = 0.125;
    IntegrateRKF(1, 2);
    benchmark::DoNotOptimize(Y[1]);
  }
  ResetProcessState();
}
BENCHMARK(BM_IntegratorStep);

// The clock's two fields as ShowClock formats them at every event.
void BM_ClockText(benchmark::State& state) {
  double t = 0;
  for (auto _ : state) {
    std::string time = FormatFixed(t, 16, 2);
    std::string replication = FormatInt(1, 10);
    benchmark::DoNotOptimize(time.data());
    benchmark::DoNotOptimize(replication.data());
    t += 0.125;
  }
}
BENCHMARK(BM_ClockText);

void BM_ClockTextSnprintf(benchmark::State& state) {
  double t = 0;
  for (auto _ : state) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", 2, t);
    std::string time = PadLeft(buf, 16);
    std::string replication = PadLeft(std::to_string(1), 10);
    benchmark::DoNotOptimize(time.data());
    benchmark::DoNotOptimize(replication.data());
    t += 0.125;
  }
}
BENCHMARK(BM_ClockTextSnprintf);

// One `--record` row: three values that read back exactly.
void BM_RecordRow(benchmark::State& state) {
  double t = 0;
  for (auto _ : state) {
    char line[3 * MaxShortestText + 3];
    char* p = WriteRoundTrip(line, t);
    *p++ = ' ';
    p = WriteRoundTrip(p, 1209.1109910748485 + t);
    *p++ = ' ';
    p = WriteRoundTrip(p, 742.82934040602981 - t);
    *p++ = '\n';
    benchmark::DoNotOptimize(line);
    benchmark::DoNotOptimize(p);
    t += 0.125;
  }
}
BENCHMARK(BM_RecordRow);

void BM_RecordRowSnprintf(benchmark::State& state) {
  double t = 0;
  for (auto _ : state) {
    char line[3 * MaxShortestText + 3];
    int n = std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", t, 1209.1109910748485 + t,
                          742.82934040602981 - t);
    benchmark::DoNotOptimize(line);
    benchmark::DoNotOptimize(n);
    t += 0.125;
  }
}
BENCHMARK(BM_RecordRowSnprintf);

}  // namespace

BENCHMARK_MAIN();
