/*
 * Looks up the control names of the shared table and finds the list entry a script names.
 */
#include "platform/GraphicsDialogView.h"

#include <charconv>

namespace tarven {

DialogControlId DialogControlNamed(std::string_view name) {
  for (const DialogControlName& n : DialogControlNames)
    if (name == n.name) return n.id;
  return DialogControlId::None;
}

const char* DialogControlNameOf(DialogControlId id) {
  for (const DialogControlName& n : DialogControlNames)
    if (n.id == id) return n.name;
  return "";
}

int FindDialogEntry(const std::vector<std::string>& items, const std::string& name) {
  // A lone "#" is not a number and is matched as a name.
  if (name.size() > 1 && name[0] == '#') {
    int n = 0;
    auto r = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    // "#3" among five items gives 2, and "#0" or "#9" gives -1 with no name match. Text that does
    // not parse whole, such as "#2a", is matched as a name.
    if (r.ec == std::errc() && r.ptr == name.data() + name.size())
      return n >= 1 && n <= static_cast<int>(items.size()) ? n - 1 : -1;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Trailing blanks are trimmed, so an entry "FOXES  " matches "FOXES".
    std::string shown = items[i];
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    if (shown == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace tarven
