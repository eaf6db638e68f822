#pragma once
// The reset of everything, as a registry. Each subsystem keeps its
// process-wide state in one struct whose member initializers are its values
// at program start, and registers the struct's reset right beside it:
//
//   inline PopupMenusState PopupMenus;
//   inline const StateRegistration PopupMenusReset{
//       StateLevel::Interaction, "PopupMenusState", [] { PopupMenus = {}; }};
//
// The reset walks the registry, so a new subsystem's state is reset as soon
// as it is declared, with no list elsewhere to keep up.

#include <string>
#include <vector>

namespace tarven {

// Where a state's subsystem stands among the layers, from the bottom up. The
// reset goes from the top level down: a subsystem's state is dropped while
// the layers below it still hold theirs (a file the reset of its owner closes
// is flushed and noted by base/ before base/ forgets what it wrote).
enum class StateLevel { Base, Kernel, Interaction, ReportsAndGraphics, Run, Model, App };

// Registers `reset` for the life of the process. Made at namespace scope
// (static initialization), next to the state it resets.
class StateRegistration {
 public:
  StateRegistration(StateLevel level, const char* name, void (*reset)());
  StateRegistration(const StateRegistration&) = delete;
  StateRegistration& operator=(const StateRegistration&) = delete;
};

// Resets every registered state, the top level first. The states of one
// level do not reach into each other's, so within a level they go in the
// order they registered.
void ResetRegisteredStates();

// The names of the registered states in the order the reset takes them.
std::vector<std::string> RegisteredStates();

}  // namespace tarven
