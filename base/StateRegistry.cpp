#include "base/StateRegistry.h"

#include <algorithm>

namespace tarven {

namespace {

struct Entry {
  StateLevel level;
  const char* name;
  void (*reset)();
};

// Made on first use: registrations run during static initialization, in an
// order across files that nothing fixes.
std::vector<Entry>& registry() {
  static std::vector<Entry> entries;
  return entries;
}

// The registry in the reset's order: the top level first, and within a level
// the order of registration.
std::vector<Entry> inResetOrder() {
  std::vector<Entry> entries = registry();
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.level > b.level; });
  return entries;
}

}  // namespace

StateRegistration::StateRegistration(StateLevel level, const char* name, void (*reset)()) {
  registry().push_back({level, name, reset});
}

void ResetRegisteredStates() {
  for (const Entry& e : inResetOrder()) e.reset();
}

std::vector<std::string> RegisteredStates() {
  std::vector<std::string> names;
  for (const Entry& e : inResetOrder()) names.emplace_back(e.name);
  return names;
}

}  // namespace tarven
