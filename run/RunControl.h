#pragma once
// Run control: the main menu before and between runs, the run menu during a
// run, replications, additional time, the trace, and the reaction to the
// status window's Interrupt after every node activation.

#include <cstdint>

#include "interaction/PopupMenus.h"

namespace tarven {

// The main menu's items by their choice codes (Quit is 6, Close Graphics,
// added later, 7).
enum class MainMenuItem : std::uint8_t {
  InitializeAndRun = 1,
  RunOptions = 2,
  Replications = 3,
  Graphic = 4,
  AditionalTime = 5,
  Quit = 6,
  CloseGraphics = 7,
};

// The run menu's items by their choice codes (4 and 8 are not used).
enum class RunMenuItem : std::uint8_t {
  Continue = 1,
  InitializeStatistics = 2,
  ReadExperiment = 3,
  FutureEventList = 5,
  SkipStatistics = 6,
  Trace = 7,
  Quit = 9,
};

void BasicExperiment();
void MainMenu();
void RunMenu();
void CheckInterrupt();
void TraceStart();

// Each shows its menu and leaves the pick in MenuChoice, with MenuDone
// cleared; both also switch the trace off and start again from the first
// replication.
// The main and run menus as they are shown now (an item enabled or not).
PopupMenu MainMenuTable();
PopupMenu RunMenuTable();
void ShowMainMenu();
void ShowRunMenu();

}  // namespace tarven
