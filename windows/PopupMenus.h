#pragma once
// The three popup menus of the run control: they return the code of the
// picked item and pop up again when dismissed.

#include <cstdint>
#include <vector>

#include "platform/Platform.h"

namespace tarven {

enum PopupMenuKind { MainMenuKind = 1, RunMenuKind = 2, StatisticsMenuKind = 3 };

// "set &Aditional time" can be picked once the main menu enabled it.
inline bool AditionalTimeEnabled = false;
inline std::uint8_t Choice = 0;
// The code of the item picked in the last menu the run control or the
// statistics report showed, and whether the loop acting on it is done.
inline std::uint8_t MenuChoice = 0;
inline bool MenuDone = false;

std::vector<PopupItem> PopupMenuItems(int kind);
// Shows the menu until an item is picked; returns its code.
int ShowPopupMenu(int kind);

// Each shows its menu and leaves the pick in MenuChoice, with MenuDone
// cleared. The main and the run menu also switch the trace off and start
// again from the first replication.
void ShowMainMenu();
void ShowRunMenu();
void ShowStatisticsMenu();

}  // namespace tarven
