#pragma once
// A small model of the tests' own: nodes of several type letters, waiting
// lists with lengths, and procedures that record their activations.

#include <string>
#include <vector>

#include "kernel/ModelDefinition.h"

namespace tarven::testing {

struct Activation {
  int node;
  int instance;
  double time;
};

// Activations recorded by the nodes of MakeTestModel.
inline std::vector<Activation> Activations;

// Nodes from a string of type letters ("AC" = node 1 type A, node 2 type C),
// each with `instances` instances, list base 1 + 2*(k-1); two lists per node.
ModelDefinition MakeTestModel(const std::string& types, int instances = 2);

}  // namespace tarven::testing
