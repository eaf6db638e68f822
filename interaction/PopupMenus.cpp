#include "interaction/PopupMenus.h"

#include "interaction/MessagePump.h"

namespace tarven {

namespace {
// The popup-menu form's designed place; menus pop up 182 pixels right of its
// left edge and `below` pixels below its top.
constexpr int FormLeft = 419;
constexpr int FormTop = 0;
}  // namespace

int ShowPopupMenu(const PopupMenu& menu) {
  Choice = 0;
  const int x = FormLeft + 182;
  const int y = FormTop + menu.below;
  while (Choice == 0) {
    int picked = platform().dialogs().popupMenu(menu.kind, menu.items, x, y);
    // The pick reaches `Choice` the way a menu handler would set it; a
    // disabled item cannot be picked.
    for (const auto& item : menu.items)
      if (item.code == picked && item.enabled) Choice = static_cast<std::uint8_t>(picked);
    Pump(PumpPoint::Other);
  }
  return Choice;
}

}  // namespace tarven
