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

std::vector<PopupItem> PopupMenuItems(int kind);
// Shows the menu until an item is picked; returns its code.
int ShowPopupMenu(int kind);

}  // namespace tarven
