#pragma once
// The process-wide simulation state. Plain globals, as every part of the run
// time reads and writes them; `ResetProcessState` (tests) puts all of it back
// to the state at program start.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/EventQueue.h"

namespace tarven {

inline double TIME = 0.0;
inline double EndTime = 0.0;
inline std::uint16_t EV = 0;
inline std::int32_t IEV = 0;
inline std::uint8_t EVP = 0;
inline bool ENDSIMUL = false;
inline bool EventActive = false;
inline std::int32_t ScanNode = 0;
inline std::int32_t ScanPass = 0;
inline bool ScanDone = false;
inline std::int32_t CurrentInstance = 0;
inline bool TraceOn = false;
inline bool QuitNow = false;
inline bool RunMenuRequest = false;
inline bool MenuMode = true;
inline bool AtStart = true;
inline char RunCommand = ' ';
inline bool ReplicationMode = false;
inline bool StatsEachReplication = false;
inline std::int32_t Replication = 1;
inline std::int32_t ReplicationCount = 1;
// The caption of the graphs and the title of the report.
inline std::string ExperimentTitle;

constexpr std::array<std::int32_t, 10> DefaultSeeds = {29999, 63115, 37357, 68803, 23565,
                                                       87457, 43731, 79369, 39819, 52341};
inline std::array<std::int32_t, 10> SeedTable = DefaultSeeds;
// The run time's random-number generator seed (the model draws no numbers).
inline std::int32_t RandomSeed = DefaultSeeds[0];

// One flag per node, numbered from 1 (element 0 unused).
inline std::vector<bool> NodeBlocked;

// The future event list of the run: one notice per scheduled activation of a
// node instance, in non-decreasing order of time; equal times in the order
// of scheduling.
inline EventQueue FEL;

// Puts the kernel's globals back to their values at program start.
void ResetSimState();

}  // namespace tarven
