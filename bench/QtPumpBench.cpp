// The desktop platform's fixed costs on the real widgets (offscreen): one pass
// of message processing with nothing pending, and the status window's clock
// update that every simulation event makes.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "interaction/MessagePump.h"
#include "interaction/StatusWindow.h"
#include "platform/Platform.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtPlatformFactory.h"
#include "platform/script/ScriptedUser.h"

using namespace tarven;

namespace {

QtPlatform& qt() { return static_cast<QtPlatform&>(platform()); }

void BM_PumpNothingPending(benchmark::State& state) {
  for (auto _ : state) platform().pump(PumpPoint::Other);
}
BENCHMARK(BM_PumpNothingPending);

// A point the kernel passes at every event and every node activation, through
// the run time's pump: the window system is asked at most once a millisecond.
void BM_ActivationPoint(benchmark::State& state) {
  for (auto _ : state) Pump(PumpPoint::Activation);
}
BENCHMARK(BM_ActivationPoint);

// ShowClock as the kernel calls it at every event: pump, format, store; the
// fields are repainted at most every 33 ms.
void BM_ShowClockPerEvent(benchmark::State& state) {
  double t = 0;
  for (auto _ : state) {
    ShowClock(1, t);
    t += 0.125;
  }
}
BENCHMARK(BM_ShowClockPerEvent);

// For comparison: the same with the fields repainted at every event.
void BM_ShowClockRepaintEveryEvent(benchmark::State& state) {
  double t = 0;
  for (auto _ : state) {
    ShowClock(1, t);
    qt().flushDisplay();
    platform().pump(PumpPoint::Other);
    t += 0.125;
  }
}
BENCHMARK(BM_ShowClockRepaintEveryEvent);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  auto p = CreateQtPlatform(argc, argv, std::make_unique<ScriptedUser>());
  if (!p) return 1;
  setPlatform(std::move(p));
  platform().status().createStatusWindows("Predprey");
  platform().status().setInterruptEnabled(true);
  platform().pump(PumpPoint::Other);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  setPlatform(nullptr);
  return 0;
}
