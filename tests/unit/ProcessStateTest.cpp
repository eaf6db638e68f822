// The reset of everything walks the registry of process-wide state: a state
// is reset because it registered itself beside its declaration, not because
// a list elsewhere names it, and the layers are reset from the top down.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ProcessState.h"
#include "app/StepRecorder.h"
#include "base/Errors.h"
#include "base/FileIO.h"
#include "base/MemoryReserve.h"
#include "base/StateRegistry.h"
#include "graphics/Plotter.h"
#include "interaction/OutputFiles.h"
#include "interaction/PopupMenus.h"
#include "kernel/SimState.h"
#include "model/PredPrey.h"

using namespace tarven;

namespace {

// A subsystem the reset has never heard of.
struct ProbeState {
  int Value = 7;
  std::vector<int> Items;
};
ProbeState Probe;
const StateRegistration probeReset{StateLevel::Run, "ProbeState", [] { Probe = {}; }};

TEST(ProcessState, ResetsAStateThatRegisteredItself) {
  Probe.Value = 1;
  Probe.Items = {1, 2};
  ResetProcessState();
  EXPECT_EQ(Probe.Value, 7);
  EXPECT_TRUE(Probe.Items.empty());
}

TEST(ProcessState, ResetsEveryLayersStateIncludingFileOutputs) {
  TIME = 12.5;
  MenuChoice = 7;
  RABBITS = 3.0;
  MemoryRanShort = 1;
  NoteFailedOutput(IOError("probe.bmp", "no room"));
  ASSERT_TRUE(OutputFailed());
  ResetProcessState();
  EXPECT_EQ(TIME, SimState{}.TIME);
  EXPECT_EQ(MenuChoice, 0);
  EXPECT_EQ(RABBITS, PredPreyState{}.RABBITS);
  EXPECT_EQ(MemoryRanShort, 0);
  EXPECT_FALSE(OutputFailed());
}

// A file is flushed and closed by its owner's reset while base/ still notes
// what was written; so every layer's states come before those of the layers
// it uses.
TEST(ProcessState, ResetsFromTheTopLayerDown) {
  const std::vector<std::string> names = RegisteredStates();
  const std::vector<std::string> downwards = {"StepRecorderState", "PredPreyState",    "ProbeState",
                                              "PlotterState",      "OutputFilesState", "SimState",
                                              "FileIOState"};
  std::size_t previous = 0;
  for (const std::string& name : downwards) {
    const auto at = std::find(names.begin(), names.end(), name);
    ASSERT_NE(at, names.end()) << name << " is not registered";
    const auto position = static_cast<std::size_t>(at - names.begin());
    EXPECT_GE(position, previous) << name << " is reset before a layer above it";
    previous = position;
  }
}

}  // namespace
