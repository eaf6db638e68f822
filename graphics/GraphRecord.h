#pragma once
// One graph: an independent variable (1) and up to 14 curves (2..15), the
// values of the current point, the drawing state the plotter keeps, and every
// point plotted so far.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/StateRegistry.h"
#include "graphics/GraphLayout.h"
#include "platform/GraphicSurface.h"

namespace tarven {

constexpr int MaxGraphVars = 15;
constexpr int MaxGraphs = 100;

// The points a graph plotted, in order, each as the values the graph draws:
// element 0 the x value (TIME for a time plot, Value[1] for an x-y plot),
// element k - 1 the value of variable k, for k = 2 to the graph's NumVars.
//
// The points lie in blocks that never move: room for the points expected is
// made at the first point, and a graph that goes beyond it gets further
// blocks of the same size, so nothing is ever copied and memory grows by one
// block at most beyond what is used.
//
// A run whose events come ever closer together plots without end, so the
// points kept are capped: when a point finds `cap` points kept, every second
// one is dropped and from then on only every second point plotted is kept,
// then every fourth, and so on. The first point and the last one plotted are
// always kept; at such a density the redrawn curve looks the same.
class StoredPoints {
 public:
  // For points of `valuesPerPoint` values each; room for `expectedPoints`
  // at the first point (blocks of DefaultBlockPoints when so much cannot be
  // had at once), at most `cap` points kept (at least 4).
  StoredPoints(int valuesPerPoint, std::size_t expectedPoints, std::size_t cap = DefaultCap);

  static constexpr std::size_t DefaultBlockPoints = 100000;
  // About 80 MB for the model's two graphs; its runs that end plot far
  // fewer (the default run 5,200 points a graph, RABBITS INITIAL 3e6 about
  // 260,000).
  static constexpr std::size_t DefaultCap = 2'000'000;

  std::size_t size() const { return size_; }
  int valuesPerPoint() const { return width_; }
  // Every how many points plotted one is kept (1 until the cap is reached).
  std::size_t stride() const { return stride_; }
  // The values of point p, from 0.
  const double* operator[](std::size_t p) const {
    return blocks_[p / blockPoints_].get() + (p % blockPoints_) * width_;
  }
  // Appends a point of valuesPerPoint() values (or puts it in the place of
  // the last one, when that one is not among those the thinning keeps).
  // When no memory is left for it, throws std::bad_alloc and keeps the
  // points as they were; the cap then falls to the points it has room for,
  // so that later points are kept by thinning, without asking for memory
  // (none are kept when the room is less than 4 points).
  void push_back(const double* values);
  // The place of the next point when push_back would simply append it there
  // (kept for good, below the cap, room in the block being filled); null
  // otherwise. A caller that writes the point's valuesPerPoint() values
  // there and calls appended() has appended it, as push_back would, without
  // making the point anywhere else first.
  double* nextPlace() const { return next_ != blockEnd_ && size_ < cap_ ? next_ : nullptr; }
  void appended() {
    next_ += width_;
    ++size_;
  }
  // Keeps the first n points (n <= size()) and the room of the others.
  void truncate(std::size_t n) {
    if (n < size_) size_ = n;
    since_ = 0;
    findNext();
  }

 private:
  std::unique_ptr<double[]> block() const;
  double* at(std::size_t p) {
    return blocks_[p / blockPoints_].get() + (p % blockPoints_) * width_;
  }
  void thin();
  void pushSlow(const double* values);
  // Where the next point goes while every point is kept (stride 1) and its
  // block exists; both null otherwise, which sends the next point the slow
  // way.
  void findNext();
  double* next_ = nullptr;
  double* blockEnd_ = nullptr;

  int width_;
  std::size_t blockPoints_;
  std::size_t cap_;
  std::size_t size_ = 0;
  std::size_t stride_ = 1;
  // Points plotted since the last one kept for good; when not 0, the last
  // point stored is the latest plotted, kept only until the next one comes.
  std::size_t since_ = 0;
  std::vector<std::unique_ptr<double[]>> blocks_;
};

// Where a graph is in its life; it decides what PlotGraph and a repaint of
// the graph's window do. The plotter alone moves a graph from one phase to
// the next, all in one place (advance in Plotter.cpp):
//
//   New --PlotGraph--> Shown, or NoWindow when no window can be had
//   Shown --repaint while graphs are set up--> Stale --PlotGraph--> Shown
//   Shown, Stale --closing--> Closing --PlotGraph--> Closed
//   Shown, Stale --closing, the window gone--> Closed
enum class GraphPhase : std::uint8_t {
  // No window of its own: a bare record, or one whose window could not be
  // opened. Nothing of it is drawn, ever.
  NoWindow,
  // Made by the plotter: the next PlotGraph opens the window and draws the
  // graph with its first point.
  New,
  // Drawn: each PlotGraph draws one segment per curve; a repaint draws the
  // graph again from its stored points, in the scale it has.
  Shown,
  // Drawn, but a repaint came while graphs were being set up and was not
  // done: the next PlotGraph draws the graph anew, from the current point.
  Stale,
  // Being closed: the next PlotGraph is the closing redraw (the widened
  // ranges, every stored point). Repaints are not done from here on.
  Closing,
  // Its closing redraw is drawn, or its window was gone when it was closed;
  // the record is released next.
  Closed,
};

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
  // Some value has left its range since the window opened: the closing
  // redraw widens the ranges to NewMin..NewMax. Kept whatever the phase.
  bool ScaleChanged = false;
  PerVar<std::int32_t> FieldWidth{}, Decimals{};
  PerVar<double> Value{};
  GraphPhase Phase = GraphPhase::NoWindow;
  std::uint8_t WindowNo = 0;
  // Where the graph's parts lie, as its last full redraw laid them out.
  GraphLayout Layout;
  PerVar<std::int32_t> LastX{}, LastY{}, ReplayX{}, ReplayY{};
  // The points plotted, in order; none until the plotter opens the window.
  std::unique_ptr<StoredPoints> Points;
  // How many points the caller means to plot (a data file's rows): room for
  // them is made when the window opens. 0: room for 100000.
  std::int64_t ExpectedPoints = 0;
};

struct GraphRecordsState {
  // Graph records 1..100 (element 0 unused); the first GraphCount are in use.
  std::array<std::unique_ptr<TDatosGrafico>, MaxGraphs + 1> Graphs;
  std::uint16_t GraphCount = 0;
  // A new experiment is being set up: the windows of the old graphs stay
  // open until their records are replaced.
  bool GraphSetupMode = false;
  // The settings of new graph windows: a fixed size, or one made from the
  // screen's.
  bool FixedGraphSize = false;
  std::uint16_t GraphWindowWidth = 400;
  std::uint16_t GraphWindowHeight = 400;
  // For tests of running out of memory: called before each block of points
  // is taken, with its size in bytes; false makes the block fail as if
  // memory had run out.
  std::function<bool(std::size_t bytes)> PointBlockHook;
  // The cap of the points a graph window keeps (StoredPoints); tests lower it.
  std::size_t StoredPointCap = StoredPoints::DefaultCap;
};

inline GraphRecordsState GraphRecords;
inline const StateRegistration GraphRecordsReset{StateLevel::ReportsAndGraphics,
                                                 "GraphRecordsState", [] { GraphRecords = {}; }};

inline std::array<std::unique_ptr<TDatosGrafico>, MaxGraphs + 1>& Graphs = GraphRecords.Graphs;
inline std::uint16_t& GraphCount = GraphRecords.GraphCount;
inline bool& GraphSetupMode = GraphRecords.GraphSetupMode;
inline bool& FixedGraphSize = GraphRecords.FixedGraphSize;
inline std::uint16_t& GraphWindowWidth = GraphRecords.GraphWindowWidth;
inline std::uint16_t& GraphWindowHeight = GraphRecords.GraphWindowHeight;
inline std::function<bool(std::size_t bytes)>& PointBlockHook = GraphRecords.PointBlockHook;
inline std::size_t& StoredPointCap = GraphRecords.StoredPointCap;

}  // namespace tarven
