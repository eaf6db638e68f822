// The plotter on the headless platform (the same QImage drawing as the
// desktop, without a window to show it): one incremental step of the model's
// two graphs, and a full redraw of a graph from 100,000 stored points.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/ProcessState.h"
#include "graphics/GraphicWindows.h"
#include "graphics/Plotter.h"
#include "kernel/SimState.h"
#include "model/PredPrey.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/raster/OffscreenGui.h"
#include "platform/script/ScriptedUser.h"

using namespace tarven;

namespace {

// The values of the model's two graphs at time t, set up as the model sets
// them: a damped cycle around 2000 rabbits and 1200 foxes.
void Fill(double t) {
  TIME = t;
  const double r = 2000 + 1500 * std::exp(-t / 200) * std::sin(t / 8);
  const double f = 1200 + 700 * std::exp(-t / 200) * std::cos(t / 8);
  SetPhasePlot(*Graphs[1], "Basic Experiment", r, f);
  SetTimePlot(*Graphs[2], "Basic Experiment", t, 700, r, f);
}

// The model's two graphs, opened and drawn once.
void SetUpModelGraphs() {
  static int argc = 1;
  static char name[] = "GraphicsBench";
  static char* argv[] = {name, nullptr};
  EnsureOffscreenGuiApplication(argc, argv);
  ResetProcessState();
  setPlatform(std::make_unique<HeadlessPlatform>(std::make_unique<ScriptedUser>()));
  FixedGraphSize = true;
  GraphWindowWidth = GraphWindowHeight = 400;
  GraphCount = 2;
  InitGraphics();
  Fill(0);
  PlotGraph(*Graphs[1]);
  PlotGraph(*Graphs[2]);
}

void TearDown() {
  ResetProcessState();
  setPlatform(nullptr);
}

void BM_IncrementalStepOfBothModelGraphs(benchmark::State& state) {
  SetUpModelGraphs();
  double t = 0;
  for (auto _ : state) {
    t += 0.125;
    if (t > 650) {  // keep the points within one run's worth
      state.PauseTiming();
      t = 0.125;
      Graphs[1]->Points->truncate(1);
      Graphs[2]->Points->truncate(1);
      state.ResumeTiming();
    }
    Fill(t);
    PlotGraph(*Graphs[1]);
    PlotGraph(*Graphs[2]);
  }
  TearDown();
}
BENCHMARK(BM_IncrementalStepOfBothModelGraphs)->Unit(benchmark::kMicrosecond);

// A full redraw (a repaint, or the closing redraw) of a graph holding
// 100,000 points: axes, grid, labels, legend and every stored segment.
void BM_FullRedrawOf100000Points(benchmark::State& state) {
  SetUpModelGraphs();
  const int graph = static_cast<int>(state.range(0));
  for (int p = 1; p < 100000; ++p) {
    Fill(p * 0.0065);  // 0..650
    PlotGraph(*Graphs[graph]);
  }
  for (auto _ : state) RepaintGraph(*Graphs[graph]);
  state.counters["points"] = static_cast<double>(Graphs[graph]->Points->size());
  TearDown();
}
BENCHMARK(BM_FullRedrawOf100000Points)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
