#pragma once
// The process-wide simulation state that every part of the run time reads
// and writes: the clock, the event being processed, the scan, the run flags,
// the replications, the future event list and the model being run.
//
// All of it lives in one struct, `Sim`, whose member initializers are the
// values at program start; the reset of everything (ResetProcessState)
// assigns a fresh one. The run time's code uses the names below, which are
// bound to Sim's members (the compiler turns them into direct accesses).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/StateRegistry.h"
#include "kernel/EventQueue.h"

namespace tarven {

struct ModelDefinition;

constexpr std::array<std::int32_t, 10> DefaultSeeds = {29999, 63115, 37357, 68803, 23565,
                                                       87457, 43731, 79369, 39819, 52341};

struct SimState {
  double TIME = 0.0;     // the simulation clock; never goes back within a run
  double EndTime = 0.0;  // the end of the run
  // The event being processed: its node, instance and value.
  std::uint16_t EV = 0;
  std::int32_t IEV = 0;
  std::uint8_t EVP = 0;
  bool ENDSIMUL = false;  // the model asked the simulation to end
  // The scan of the nodes for the event just taken.
  bool EventActive = false;
  std::int32_t ScanNode = 0;
  std::int32_t ScanPass = 0;
  bool ScanDone = false;
  std::int32_t CurrentInstance = 0;
  // Run flags.
  bool TraceOn = false;
  bool QuitNow = false;
  bool RunMenuRequest = false;
  bool MenuMode = true;  // false with the /so switch: no menus
  bool AtStart = true;
  char RunCommand = ' ';  // 'Q' once Quit was chosen
  bool ReplicationMode = false;
  bool StatsEachReplication = false;
  std::int32_t Replication = 1;
  std::int32_t ReplicationCount = 1;
  // The caption of the graphs and the title of the report.
  std::string ExperimentTitle;
  std::array<std::int32_t, 10> SeedTable = DefaultSeeds;
  // The run time's random-number generator seed (the model draws no numbers).
  std::int32_t RandomSeed = DefaultSeeds[0];
  // One flag per node, numbered from 1 (element 0 unused).
  std::vector<bool> NodeBlocked;
  // The future event list of the run: one notice per scheduled activation of
  // a node instance, in non-decreasing order of time; equal times in the
  // order of scheduling.
  EventQueue FEL;
  // The model the program runs (kernel/ModelDefinition.h). Set by `main` or
  // by a test.
  ModelDefinition* Model = nullptr;
};

inline SimState Sim;
inline const StateRegistration SimReset{StateLevel::Kernel, "SimState", [] { Sim = {}; }};

inline double& TIME = Sim.TIME;
inline double& EndTime = Sim.EndTime;
inline std::uint16_t& EV = Sim.EV;
inline std::int32_t& IEV = Sim.IEV;
inline std::uint8_t& EVP = Sim.EVP;
inline bool& ENDSIMUL = Sim.ENDSIMUL;
inline bool& EventActive = Sim.EventActive;
inline std::int32_t& ScanNode = Sim.ScanNode;
inline std::int32_t& ScanPass = Sim.ScanPass;
inline bool& ScanDone = Sim.ScanDone;
inline std::int32_t& CurrentInstance = Sim.CurrentInstance;
inline bool& TraceOn = Sim.TraceOn;
inline bool& QuitNow = Sim.QuitNow;
inline bool& RunMenuRequest = Sim.RunMenuRequest;
inline bool& MenuMode = Sim.MenuMode;
inline bool& AtStart = Sim.AtStart;
inline char& RunCommand = Sim.RunCommand;
inline bool& ReplicationMode = Sim.ReplicationMode;
inline bool& StatsEachReplication = Sim.StatsEachReplication;
inline std::int32_t& Replication = Sim.Replication;
inline std::int32_t& ReplicationCount = Sim.ReplicationCount;
inline std::string& ExperimentTitle = Sim.ExperimentTitle;
inline std::array<std::int32_t, 10>& SeedTable = Sim.SeedTable;
inline std::int32_t& RandomSeed = Sim.RandomSeed;
inline std::vector<bool>& NodeBlocked = Sim.NodeBlocked;
inline EventQueue& FEL = Sim.FEL;
inline ModelDefinition*& Model = Sim.Model;

}  // namespace tarven
