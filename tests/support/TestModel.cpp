/*
 * Builds a model with one node per type letter, whose procedures record each activation with the
 * value of TIME, and list statistics sized to two lists per node.
 */
#include "support/TestModel.h"

#include "kernel/SimState.h"
#include "reports/StatsAccumulators.h"

namespace tarven::testing {

ModelDefinition MakeTestModel(const std::string& types, int instances) {
  ModelDefinition m;
  int k = 0;
  for (char t : types) {
    ++k;
    NodeDefinition n;
    n.name = std::string("N") + std::to_string(k);
    n.type = t;
    n.instances = instances;
    // For "AC", node 2's lists start at 3.
    n.listBase = 1 + 2 * (k - 1);
    n.proc = [k](std::int32_t i) { Activations.push_back({k, i, TIME}); };
    m.nodes.push_back(n);
  }
  m.NumLists = 2 * k;
  m.AllocateLists = [n = m.NumLists] { AllocateListStats(n); };
  m.ClearStatistics = [n = m.NumLists] { ClearListStats(n); };
  m.ModelInit = [] {};
  return m;
}

}  // namespace tarven::testing
