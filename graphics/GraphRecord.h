#pragma once
// One graph: an independent variable (1) and up to 14 curves (2..15), the
// values of the current point, the drawing state the plotter keeps, and every
// point plotted so far.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/GraphicSurface.h"

namespace tarven {

constexpr int MaxGraphVars = 15;
constexpr int MaxGraphs = 100;

// A stored point: element 0 the x value (TIME for a time plot, Value[1] for
// an x-y plot), element k - 1 the value of variable k.
using StoredPoint = std::array<double, MaxGraphVars>;

class TDatosGrafico {
 public:
  template <class T>
  using PerVar = std::array<T, MaxGraphVars + 1>;  // numbered from 1

  char Kind = 0;  // 'T' time plot, 'X' x-y plot
  std::int32_t NumVars = 0;
  Colour BackColor = 0;
  std::string Caption;
  PerVar<std::string> VarName{};
  PerVar<double> VarMin{}, VarMax{};
  PerVar<Colour> VarColor{};
  PerVar<std::int32_t> LineWidth{};
  PerVar<double> NewMin{}, NewMax{};
  bool ScaleChanged = false;
  bool Closing = false;
  bool Replay = false;
  PerVar<std::int32_t> FieldWidth{}, Decimals{};
  PerVar<double> Value{};
  bool FullRedraw = false;
  bool WindowOpen = false;
  bool NeedWindow = false;
  std::uint8_t WindowNo = 0;
  std::int32_t XAxisRight = 0, YAxisTop = 0, XAxisLeft = 0, YAxisBottom = 0;
  std::int32_t XTick = 0, YTick = 0, XAxisY = 0;
  std::int32_t LeftMargin = 0;
  std::int32_t TimePerTick = 0;
  PerVar<std::int32_t> LastX{}, LastY{}, ReplayX{}, ReplayY{};
  std::int32_t PlotWidth = 0, PlotHeight = 0;
  // Every point plotted, in order; none until the plotter opens the window.
  std::unique_ptr<std::vector<StoredPoint>> Points;
};

// Graph records 1..100 (element 0 unused); the first GraphCount are in use.
inline std::array<std::unique_ptr<TDatosGrafico>, MaxGraphs + 1> Graphs;
inline std::uint16_t GraphCount = 0;
inline bool GraphSetupMode = false;
inline bool FixedGraphSize = false;
inline std::uint16_t GraphWindowWidth = 400;
inline std::uint16_t GraphWindowHeight = 400;

}  // namespace tarven
