#pragma once
// How a model plugs into the kernel: constant tables of nodes, lists and
// statistics rows, node procedures, a derivative and the set-up operations.
// The kernel is the same for every model; tests plug in small models of their
// own.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/SimState.h"  // Model, the model the program runs
#include "kernel/StatTables.h"

namespace tarven {

struct NodeDefinition {
  std::string name;  // at most 12 characters
  char type = 'C';   // A, C, D, E, G, I, L, O, R; anything else: never activated
  std::int32_t instances = 1;
  std::int32_t listBase = 0;
  std::function<void(std::int32_t instance)> proc;
};

struct ModelDefinition {
  std::vector<NodeDefinition> nodes;  // node k is nodes[k - 1]
  // D-node entries: at a node's listBase, a count c followed by c list numbers.
  // Numbered from 1: DNodeLists[0] is unused.
  std::vector<std::int32_t> DNodeLists{0};

  // Statistics sizes and tables.
  std::int32_t NumLists = 0;
  std::int32_t NumVariableInstances = 0;
  std::int32_t NumSystemTimeSlots = 0;
  std::int32_t NumGenerationSlots = 0;
  std::vector<StatEntry> StatEntries;  // report order
  std::vector<VariableEntry> VariableEntries;

  // Continuous variables: how many, their names for messages (numbered from
  // 1), and the derivative of variable i at t.
  std::int32_t NumContinuous = 0;
  std::vector<std::string> ContinuousNames{""};
  std::function<double(std::int32_t, double)> Derivative;
  // The same derivatives for the whole vector at once, when the model has
  // them: y[i] and dydt[i] are continuous variable i + 1, for i from 0 to
  // NumContinuous - 1. A step of all the variables calls this, six times,
  // instead of Derivative once per variable and stage; it must compute the
  // same expressions, so that every result is the same to the bit.
  using DerivativesFn = void (*)(const double* y, double t, double* dydt);
  DerivativesFn Derivatives = nullptr;
  // The step of the whole vector with Derivatives compiled in, when the model
  // has one: IntegrateWholeVector<Derivatives, NumContinuous>
  // (kernel/IntegrationStep.h). Taken in place of calling Derivatives.
  using WholeStepFn = void (*)();
  WholeStepFn WholeStep = nullptr;

  std::function<void()> AllocateLists;
  std::function<void()> ClearStatistics;
  std::function<void()> ModelInit;
  std::function<void()> ReadExperiment;
  std::function<void()> ReportHook;

  std::int32_t NodeCount() const { return static_cast<std::int32_t>(nodes.size()); }
  const NodeDefinition& node(std::int32_t k) const {
    return nodes[static_cast<std::size_t>(k - 1)];
  }
};

}  // namespace tarven
