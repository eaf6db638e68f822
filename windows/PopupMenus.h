#pragma once
// The three popup menus of the run control: they return the code of the
// picked item and pop up again when dismissed.

#include <cstdint>
#include <vector>

#include "platform/Platform.h"

namespace tarven {

enum PopupMenuKind { MainMenuKind = 1, RunMenuKind = 2, StatisticsMenuKind = 3 };

struct PopupMenusState {
  // "set &Aditional time" can be picked once the main menu enabled it.
  bool AditionalTimeEnabled = false;
  // The popup-menu form's own field: the code of the item picked, 0 while
  // none is.
  std::uint8_t Choice = 0;
  // The code of the item picked in the last menu the run control or the
  // statistics report showed, and whether the loop acting on it is done.
  std::uint8_t MenuChoice = 0;
  bool MenuDone = false;
};

inline PopupMenusState PopupMenus;

inline bool& AditionalTimeEnabled = PopupMenus.AditionalTimeEnabled;
inline std::uint8_t& Choice = PopupMenus.Choice;
inline std::uint8_t& MenuChoice = PopupMenus.MenuChoice;
inline bool& MenuDone = PopupMenus.MenuDone;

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
