#pragma once
// The popup-menu form: it shows whichever menu the layer acting on it hands
// over, returns the code of the picked item, and pops the menu up again when
// it is dismissed. The menus themselves, their items and what each code does
// belong to the run control (main and run menus) and the statistics report.

#include <cstdint>
#include <vector>

#include "base/StateRegistry.h"
#include "platform/Platform.h"

namespace tarven {

// A menu as its owner lays it out: which of the form's menus it is, its
// items in the order shown, and how far below the form's top it pops up.
struct PopupMenu {
  PopupMenuKind kind = PopupMenuKind::Main;
  std::vector<PopupItem> items;
  int below = 75;
};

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
inline const StateRegistration PopupMenusReset{StateLevel::Interaction, "PopupMenusState",
                                               [] { PopupMenus = {}; }};

inline bool& AditionalTimeEnabled = PopupMenus.AditionalTimeEnabled;
inline std::uint8_t& Choice = PopupMenus.Choice;
inline std::uint8_t& MenuChoice = PopupMenus.MenuChoice;
inline bool& MenuDone = PopupMenus.MenuDone;

// Shows the menu until an enabled item is picked; returns its code.
int ShowPopupMenu(const PopupMenu& menu);

// One line of a menu's table: the code is the owner's enum value, so that
// the table and the code acting on a pick cannot disagree.
template <class Item>
PopupItem MenuItem(const char* caption, Item item, const char* name, bool enabled = true) {
  return {caption, static_cast<int>(item), enabled, name};
}

}  // namespace tarven
