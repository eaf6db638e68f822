// The simulation without any drawing: the whole basic experiment from the
// entry sequence to the end of the run (headless, trace off, every prompt
// confirmed), and one integrator step of the predator-prey equations.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "graphics/GraphRecord.h"
#include "kernel/Integrator.h"
#include "kernel/MainLoop.h"
#include "kernel/ProcessState.h"
#include "kernel/SimState.h"
#include "kernel/Termination.h"
#include "model/PredPrey.h"
#include "platform/headless/HeadlessPlatform.h"
#include "windows/OutputFiles.h"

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
    setPlatform(std::make_unique<HeadlessPlatform>());
    InstallPredPreyModel();
    GraphCount = 0;  // no graphs: nothing is drawn
    try {
      RunProgram({"/so"});
    } catch (const ProgramEnd&) {
    }
    events += static_cast<std::int64_t>(TIME / 0.125);
    StandardOutputFile.Close();
  }
  state.counters["events/s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
  setPlatform(nullptr);
}
BENCHMARK(BM_BasicExperimentWithoutDrawing)->Unit(benchmark::kMillisecond);

void BM_IntegratorStep(benchmark::State& state) {
  ResetProcessState();
  InstallPredPreyModel();
  RABBITSMAX = 20000.0;
  GROWTH = 0.18;
  PREDATION = 0.00015;
  DEATH = 0.2;
  CONVERSION = 0.0001;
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

}  // namespace

BENCHMARK_MAIN();
