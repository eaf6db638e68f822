#pragma once
// The model's tables that drive the statistics report.

#include <cstdint>
#include <string>

namespace tarven {

// One row of the statistics table of contents.
//   Main > 0: list row (instance k uses list Main + k - 1; Aux > 0 adds the
//             IL list Aux + k - 1, Aux < 0 the time-in-system slot -Aux + k - 1)
//   Main = -1: group row, Aux member rows follow
//   Main = -2: generation row, first generated-count slot Aux
//   otherwise: title only
struct StatEntry {
  std::string Name;
  std::int32_t Count = 0;
  std::int32_t Main = 0;
  std::int32_t Aux = 0;
};

struct VariableEntry {
  std::string Name;
  std::int32_t Count = 0;
};

}  // namespace tarven
