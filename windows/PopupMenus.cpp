#include "windows/PopupMenus.h"

#include "kernel/SimState.h"
#include "windows/MessagePump.h"

namespace tarven {

namespace {
// The popup-menu form's designed place; menus pop up 182 pixels right of its
// left edge and 75 (run menu: 50) below its top.
constexpr int FormLeft = 419;
constexpr int FormTop = 0;
}  // namespace

std::vector<PopupItem> PopupMenuItems(int kind) {
  switch (kind) {
    case MainMenuKind:
      return {{"&Initialize and run", 1, true},
              {"set Run &Options", 2, true},
              {"make &Replications", 3, true},
              {"&Graphic", 4, true},
              {"set &Aditional time", 5, AditionalTimeEnabled},
              {"&Close Graphics", 7, true},
              {"&Quit", 6, true}};
    case RunMenuKind:
      return {{"&Continue", 1, true},
              {"initialize &Statistics and continue", 2, true},
              {"read &Experiment and continue", 3, true},
              {"display &Future Event List", 5, true},
              {"display or &Skip statistics after replication", 6, true},
              {"&Trace", 7, true},
              {"&Quit", 9, true}};
    default: return {{"&Continue", 2, true}, {"&Menu", 3, true}, {"&Frequency tables", 4, true}};
  }
}

int ShowPopupMenu(int kind) {
  Choice = 0;
  const auto items = PopupMenuItems(kind);
  const int x = FormLeft + 182;
  const int y = FormTop + (kind == RunMenuKind ? 50 : 75);
  while (Choice == 0) {
    int picked = platform().dialogs().popupMenu(kind, items, x, y);
    // The pick reaches `Choice` the way a menu handler would set it; a
    // disabled item cannot be picked.
    for (const auto& item : items)
      if (item.code == picked && item.enabled) Choice = static_cast<std::uint8_t>(picked);
    Pump(PumpPoint::Other);
  }
  return Choice;
}

void ShowMainMenu() {
  MenuDone = false;
  MenuChoice = static_cast<std::uint8_t>(ShowPopupMenu(MainMenuKind));
  TraceOn = false;
  Replication = 1;
}

void ShowRunMenu() {
  MenuDone = false;
  MenuChoice = static_cast<std::uint8_t>(ShowPopupMenu(RunMenuKind));
  TraceOn = false;
  Replication = 1;
}

void ShowStatisticsMenu() {
  MenuDone = false;
  MenuChoice = static_cast<std::uint8_t>(ShowPopupMenu(StatisticsMenuKind));
}

}  // namespace tarven
