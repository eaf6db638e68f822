#pragma once
// Run control: the main menu before and between runs, the run menu during a
// run, replications, additional time, the trace, and the reaction to the
// status window's Interrupt after every node activation.

#include <cstdint>
#include <string>

namespace tarven {

inline std::string ExperimentTitle;
inline std::uint8_t MenuChoice = 0;
inline bool MenuDone = false;

// Hooks of other subsystems the menus reach: the graphics dialog ("&Graphic")
// and closing the graphics ("&Close Graphics"). Empty: nothing happens.
inline void (*GraphicsDialogHook)() = nullptr;
inline void (*CloseGraphicsMenuHook)() = nullptr;
// Called by BasicExperiment before the model's initialization: the graph
// settings for a fresh experiment (window size not fixed, set-up mode on).
inline void (*GraphSetupHook)() = nullptr;

void BasicExperiment();
void MainMenu();
void RunMenu();
void CheckInterrupt();
void TraceStart();
void ShowMainMenu();
void ShowRunMenu();
void ShowStatisticsMenu();

}  // namespace tarven
