#include "graphics/Plotter.h"

#include "kernel/MainLoop.h"
#include "kernel/RunControl.h"

namespace tarven {

// Placeholder plotter: stores the points; drawing comes with the graphic
// windows.
void PlotGraph(TDatosGrafico& graph) {
  if (!graph.Points) graph.Points = std::make_unique<std::vector<StoredPoint>>();
  StoredPoint p{};
  p[0] = graph.Value[1];
  for (int k = 2; k <= graph.NumVars && k <= MaxGraphVars; ++k) p[k - 1] = graph.Value[k];
  graph.Points->push_back(p);
}

void InitGraphics() {
  for (int g = 1; g <= GraphCount; ++g) Graphs[g] = std::make_unique<TDatosGrafico>();
  GraphSetupMode = false;
}

bool NewGraph() {
  if (GraphCount >= MaxGraphs) return false;
  ++GraphCount;
  Graphs[GraphCount] = std::make_unique<TDatosGrafico>();
  return true;
}

void CloseGraphics() {
  for (int g = GraphCount; g >= 1; --g) Graphs[g].reset();
}

void RepaintGraph(TDatosGrafico&) {}

void InstallGraphicsHooks() {
  CloseGraphicsHook = [] { CloseGraphics(); };
  CloseGraphicsMenuHook = [] { CloseGraphics(); };
  GraphSetupHook = [] {
    FixedGraphSize = false;
    GraphSetupMode = true;
  };
}

void ResetGraphicsState() {
  for (auto& g : Graphs) g.reset();
  GraphCount = 0;
  GraphSetupMode = false;
  FixedGraphSize = false;
  GraphWindowWidth = 400;
  GraphWindowHeight = 400;
  LastTimeLabel = "       ";
}

}  // namespace tarven
