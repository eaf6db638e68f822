#include "graphics/Plotter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "base/Errors.h"
#include "base/TextFormat.h"
#include "graphics/GraphicWindows.h"
#include "graphics/ScaleMap.h"
#include "interaction/Dialogs.h"
#include "interaction/StatusWindow.h"
#include "kernel/SimState.h"
#include "platform/DrawingScope.h"
#include "platform/Platform.h"

namespace tarven {

namespace {

constexpr Colour Gray = RGB(128, 128, 128);

int lastVar(const TDatosGrafico& g) { return std::clamp<int>(g.NumVars, 0, MaxGraphVars); }

// v formatted with width w and d decimals, cut to 12 characters.
std::string formatted(double v, int w, int d) { return FirstChars(FormatFixed(v, w, d), 12); }

std::string withoutLeadingBlanks(const std::string& s) {
  return s.substr(std::min(s.find_first_not_of(' '), s.size()));
}

// The graph's own window, or null: a window that was never opened, or that
// now belongs to someone else, is never drawn into.
GraphicWindow* windowOf(const TDatosGrafico& g) {
  GraphicWindow* w = GraphicWindowNumber(g.WindowNo);
  return w && w->Owner == &g ? w : nullptr;
}

// What one PlotGraph, repaint or closing of a graph draws.
enum class Drawing : std::uint8_t {
  Nothing,
  Open,     // the window opened, the graph drawn with its first point
  Anew,     // the graph drawn with the current point (a repaint was left undone)
  Segment,  // one segment per curve to the current point
  Repaint,  // the graph drawn with its stored points, in the scale it has
  Closing,  // the ranges widened, the graph drawn with its stored points
};

enum class Cause : std::uint8_t {
  Plot,        // PlotGraph
  Repaint,     // the window asks to be painted again
  Close,       // InitGraphics or CloseGraphics closes the graph
  WindowGone,  // no window could be opened, or it was gone when closed
};

// A graph whose window is open and drawn: the closing path shows it a last
// time and closes it.
bool isOpen(const TDatosGrafico& g) {
  return g.Phase == GraphPhase::Shown || g.Phase == GraphPhase::Stale;
}

// The life cycle (GraphPhase): what a graph in its phase draws for a cause,
// and the phase it moves to. Every change of phase is made here.
Drawing advance(TDatosGrafico& g, Cause cause) {
  using P = GraphPhase;
  switch (cause) {
    case Cause::Plot:
      switch (g.Phase) {
        case P::New: g.Phase = P::Shown; return Drawing::Open;
        case P::Stale: g.Phase = P::Shown; return Drawing::Anew;
        case P::Shown: return Drawing::Segment;
        case P::Closing: g.Phase = P::Closed; return Drawing::Closing;
        case P::NoWindow:
        case P::Closed: return Drawing::Nothing;
      }
      return Drawing::Nothing;
    case Cause::Repaint:
      if (!isOpen(g)) return Drawing::Nothing;
      // While new graphs are set up the repaint waits for the graph's next
      // PlotGraph.
      if (GraphSetupMode) {
        g.Phase = P::Stale;
        return Drawing::Nothing;
      }
      g.Phase = P::Shown;
      return Drawing::Repaint;
    case Cause::Close:
      if (isOpen(g)) g.Phase = P::Closing;
      return Drawing::Nothing;
    case Cause::WindowGone: g.Phase = P::NoWindow; return Drawing::Nothing;
  }
  return Drawing::Nothing;
}

std::unique_ptr<TDatosGrafico> freshRecord(std::int32_t lineWidth) {
  auto g = std::make_unique<TDatosGrafico>();
  g->Phase = GraphPhase::New;
  for (int k = 1; k <= MaxGraphVars; ++k) g->LineWidth[k] = lineWidth;
  return g;
}

// Empties slot i. A record whose window is still open must outlive it (the
// window repaints from it): it is kept until the window closes.
void releaseSlot(int i) {
  std::unique_ptr<TDatosGrafico> g = std::move(Graphs[i]);
  if (g && windowOf(*g)) Plotter.Retained.push_back(std::move(g));
}

void windowClosed(TDatosGrafico* g) {
  auto it = std::find_if(Plotter.Retained.begin(), Plotter.Retained.end(),
                         [g](const std::unique_ptr<TDatosGrafico>& r) { return r.get() == g; });
  if (it != Plotter.Retained.end()) Plotter.Retained.erase(it);
}

// The x value of the current point.
double currentX(const TDatosGrafico& g) { return g.Kind == 'T' ? TIME : g.Value[1]; }

// Keeps the current point: its x value and the values of the curves.
void store(TDatosGrafico& g) {
  if (!g.Points) return;
  // Only the values the points keep are written: zeros for curves the graph
  // no longer has. Almost every point goes straight to its place.
  StoredPoints& points = *g.Points;
  const int width = points.valuesPerPoint();
  std::array<double, MaxGraphVars> made;
  double* p = points.nextPlace();
  if (!p) p = made.data();
  p[0] = currentX(g);
  const int last = std::min(lastVar(g), width);
  for (int k = 2; k <= last; ++k) p[k - 1] = g.Value[k];
  for (int k = std::max(last, 1); k < width; ++k) p[k] = 0.0;
  if (p == made.data()) points.push_back(p);
  else points.appended();
}

// The window of a new graph: its size, opening, and the ranges it starts with.
bool openWindow(TDatosGrafico& g) {
  int width, height;
  if (FixedGraphSize) {
    width = GraphWindowWidth;
    height = GraphWindowHeight;
  } else if (g.Kind == 'T' && g.VarMax[1] > 100) {
    width = platform().screenWidth();
    height = platform().screenHeight() / 2;
  } else {
    width = platform().screenWidth() / 2 - 10;
    height = platform().screenHeight() / 2 - 10;
  }
  const int n = OpenGraphicWindow(width, height, g.Caption);
  g.WindowNo = static_cast<std::uint8_t>(n);
  if (n == 0) return false;  // the graph has no window and is not drawn
  GraphicWindow& w = *GraphicWindowNumber(n);
  w.Owner = &g;
  w.OnClose = [rec = &g] { windowClosed(rec); };

  for (int k = 1; k <= lastVar(g); ++k) {
    if (g.VarMin[k] != g.VarMax[k]) continue;
    if (g.VarMin[k] == 0) g.VarMin[k] = 0.1;
    if (g.VarMin[k] >= 0) {
      g.VarMin[k] = g.VarMin[k] * 0.5;
      g.VarMax[k] = g.VarMin[k] * 2;
    } else {
      g.VarMin[k] = g.VarMin[k] * 2;
      g.VarMax[k] = g.VarMin[k] * 0.5;
    }
    ShowWarning("Minimum=Maximum. Graphic Scale was changed ");
  }
  for (int k = 1; k <= lastVar(g); ++k) {
    g.NewMin[k] = g.VarMin[k];
    g.NewMax[k] = g.VarMax[k];
  }
  if (GraphicWindow* own = windowOf(g)) own->OnRepaint = [rec = &g] { RepaintGraph(*rec); };
  // Asked at waits: through the window's slot, which names the record as
  // its owner only while the window is open (a window left standing at the
  // end of the program outlives its record).
  if (GraphicWindow* own = windowOf(g))
    platform().graphicWindows().setDescriber(own->Handle, [n = g.WindowNo, handle = own->Handle] {
      const GraphicWindow* w = GraphicWindowNumber(n);
      return w && w->Handle == handle && w->Owner
                 ? DescribeGraph(*static_cast<const TDatosGrafico*>(w->Owner))
                 : std::string();
    });
  // Their room is made at the first point, the end of the first drawing: a
  // graph whose points find no memory is otherwise whole. A caller that
  // announced its points (a data file's rows) gets room for them all at once
  // and keeps them all; the others grow by blocks, at least four to the cap.
  const auto announced = static_cast<std::size_t>(std::max<std::int64_t>(0, g.ExpectedPoints));
  const std::size_t block =
      announced > 0
          ? announced
          : std::clamp<std::size_t>(StoredPointCap / 4, 1, StoredPoints::DefaultBlockPoints);
  g.Points = std::make_unique<StoredPoints>(std::max(1, lastVar(g)), block,
                                            std::max(StoredPointCap, announced));
  return true;
}

// The graph's layout for its window as it is now, made anew only when the
// window's size or the ranges it depends on changed since the last one.
void layOut(TDatosGrafico& g) {
  const LayoutBasis basis{g.Kind,
                          static_cast<double>(GraphicClientWidth()),
                          static_cast<double>(GraphicClientHeight()),
                          g.VarMin[2],
                          g.VarMax[2],
                          g.VarMax[1]};
  if (!g.Layout.made || !(g.Layout.basis == basis)) g.Layout = GraphLayout(basis);
}

void legend(TDatosGrafico& g) {
  int lineTop = g.Layout.legendTop();
  MovePen(GraphLayout::LegendLeft, lineTop);
  SetTextAnchor(0, 0);
  int c = 0;
  for (int k = g.Kind == 'T' ? 2 : 1; k <= lastVar(g); ++k) {
    SetDrawColor(g.VarColor[k]);
    const std::string name = FirstChars(g.VarName[k] + " ", 12);
    const std::string mnField = formatted(g.VarMin[k], g.FieldWidth[k], g.Decimals[k]);
    const std::string mx =
        withoutLeadingBlanks(formatted(g.VarMax[k], g.FieldWidth[k], g.Decimals[k]));
    WriteText(name + " ");
    WriteText(withoutLeadingBlanks(mnField));
    WriteText(":" + mx + " ");
    c += static_cast<int>(std::min<std::size_t>(CharCount(name) + CharCount(mnField), 24)) + 1 +
         static_cast<int>(CharCount(mx)) + 2;
    if (TextWidthOf("T") * c > g.Layout.legendWidth()) {
      c = 0;
      lineTop += GraphLayout::LegendLineHeight;
      MovePen(GraphLayout::LegendLeft, lineTop);
    }
  }
}

// A point whose pixels are those of the point before, when that point was
// drawn as dots on the same pixels (every segment of length 0) in the same
// colours and pens, would draw exactly what was drawn last: a series of
// fills done again leaves every pixel in the colour of the last fill that
// covers it, as the series did once. Such a point's pixels are not drawn
// again (DrawLineAgain: the drawing kept beside them, and the pump points,
// stay as they were). A curve of millions of points on a window of a
// few hundred pixels is mostly such points. Anything else drawn on the
// window in between (a repaint inside a pump point runs a full redraw) ends
// the run of dots: full redraws are counted, and dots count only when no
// full redraw came after them.
std::uint64_t FullRedraws = 0;

// The scale map of a graph for a loop of points, made at the start and made
// again whenever a full redraw has run since: a repaint inside one of the
// loop's drawing primitives lays the window out anew (its size may have
// changed), and the points after it land as that layout places them.
class CurrentScale {
 public:
  explicit CurrentScale(const TDatosGrafico& g) : g_(g), map_(g), made_(FullRedraws) {}
  const ScaleMap& operator()() {
    if (made_ != FullRedraws) {
      map_ = ScaleMap(g_);
      made_ = FullRedraws;
    }
    return map_;
  }

 private:
  const TDatosGrafico& g_;
  ScaleMap map_;
  std::uint64_t made_;
};

struct Pens {
  std::array<Colour, MaxGraphVars + 1> colour{};
  std::array<std::int32_t, MaxGraphVars + 1> width{};
};

Pens pensOf(const TDatosGrafico& g) {
  Pens pens;
  for (int k = 2; k <= lastVar(g); ++k) {
    pens.colour[k] = g.VarColor[k];
    pens.width[k] = g.LineWidth[k];
  }
  return pens;
}

// Asked at almost every point of a long curve: all curves compared, no
// branch per curve.
bool drawsWith(const TDatosGrafico& g, const Pens& pens) {
  const int last = lastVar(g);
  bool same = true;
  for (int k = 2; k <= last; ++k)
    same &= (pens.colour[k] == g.VarColor[k]) & (pens.width[k] == g.LineWidth[k]);
  return same;
}

struct DotsDrawn {
  std::uint64_t redraws = 0;  // FullRedraws when they were drawn
  bool dots = false;
  Pens pens;
};
// The last incremental step of each window's graph.
std::array<DotsDrawn, MaxGraphicWindows + 1> IncrementalDots;

void replay(TDatosGrafico& g) {
  const StoredPoints* points = g.Points.get();
  if (!points || points->size() < 2) return;
  const int last = std::min(lastVar(g), points->valuesPerPoint());
  // The previous point's pixels are kept here rather than read back from
  // ReplayX/ReplayY, which a repaint running inside this one moves on.
  CurrentScale scale(g);
  std::int32_t fromX = scale().x((*points)[0][0]);
  std::array<std::int32_t, MaxGraphVars + 1> fromY{}, y{};
  for (int k = 2; k <= last; ++k) {
    g.ReplayX[k] = fromX;
    g.ReplayY[k] = fromY[k] = scale().y(k, (*points)[0][k - 1]);
  }
  const std::uint64_t redraws = FullRedraws;
  bool dots = false;  // the point before was drawn as dots on fromX, fromY
  Pens pens;          // ... with these
  // The list is read by index: a repaint running inside this one reads the
  // same list and adds nothing to it.
  for (std::size_t p = 1; p < points->size(); ++p) {
    const double* point = (*points)[p];
    const ScaleMap& map = scale();
    const std::int32_t x = map.x(point[0]);
    bool samePixels = x == fromX;
    for (int k = 2; k <= last; ++k) {
      y[k] = map.y(k, point[k - 1]);
      samePixels = samePixels && y[k] == fromY[k];
    }
    const bool again =
        samePixels && dots && FullRedraws == redraws && drawsWith(g, pens) && !DrawRepeatedDots;
    for (int k = 2; k <= last; ++k) {
      g.ReplayX[k] = x;
      g.ReplayY[k] = y[k];
      SetDrawColor(g.VarColor[k]);
      SetPen(0, g.LineWidth[k]);
      if (again && FullRedraws == redraws) DrawLineAgain(fromX, fromY[k], x, y[k]);
      else DrawLine(fromX, fromY[k], x, y[k]);
      fromY[k] = y[k];
    }
    fromX = x;
    if (samePixels && !again) pens = pensOf(g);
    dots = samePixels;
  }
}

void fullRedraw(TDatosGrafico& g, Drawing drawing) {
  ++FullRedraws;
  if (drawing == Drawing::Open && !openWindow(g)) {
    advance(g, Cause::WindowGone);
    return;
  }
  if (drawing == Drawing::Closing && g.ScaleChanged) {
    ShowWarning("Graphic Scale was changed ");
    for (int k = 2; k <= lastVar(g); ++k) {
      g.VarMin[k] = g.NewMin[k];
      g.VarMax[k] = g.NewMax[k];
    }
  }
  if (!windowOf(g)) return;
  SelectGraphicWindow(g.WindowNo);
  SetWindowColor(g.BackColor);
  ClearGraphicWindow();

  layOut(g);
  // Read through the record: a repaint inside one of the primitives below
  // lays the window out again, and what follows it is drawn in that layout.
  const GraphLayout& l = g.Layout;
  const int ticks = l.Ticks;

  // Axes.
  SetPen(0, 2);
  SetDrawColor(g.VarColor[1]);
  DrawLine(l.XAxisLeft, l.XAxisY, l.XAxisRight, l.XAxisY);
  SetDrawColor(g.VarColor[2]);
  DrawLine(l.LeftMargin, l.YAxisBottom, l.LeftMargin, l.YAxisTop);

  // Vertical grid and x labels, written upwards.
  SetTextAnchor(1, 0);
  SetTextFont(0, 1, 1);
  SetPen(2, 1);
  for (int i = 0; i <= ticks; ++i) {
    const std::int32_t x = l.gridX(i);
    SetDrawColor(Gray);
    DrawLine(x, l.YAxisBottom, x, l.YAxisTop);
    SetDrawColor(g.VarColor[1]);
    const std::string label =
        g.Kind == 'T'
            ? FirstChars(FormatInt(static_cast<long long>(i) * l.TimePerTick, g.FieldWidth[1]), 12)
            : formatted((g.VarMax[1] - g.VarMin[1]) / 10 * i + g.VarMin[1], g.FieldWidth[1],
                        g.Decimals[1]);
    WriteTextAt(l.xLabelX(i), l.xLabelY(), label);
  }

  // Horizontal grid and y labels.
  SetTextFont(0, 0, 1);
  for (int k = 0; k <= 10; ++k) {
    const std::int32_t y = l.gridY(k);
    SetDrawColor(Gray);
    DrawLine(l.XAxisLeft, y, l.XAxisRight, y);
    SetDrawColor(g.VarColor[2]);
    WriteTextAt(l.yLabelX(), y + GraphLayout::YLabelOffset,
                formatted((g.VarMax[2] - g.VarMin[2]) / 10 * k + g.VarMin[2], g.FieldWidth[1],
                          g.Decimals[1]));
  }
  SetPen(0, 1);

  legend(g);
  SetDrawColor(g.VarColor[1]);
  WriteTextAt(GraphLayout::CaptionX, GraphLayout::CaptionY, g.Caption);

  if (drawing == Drawing::Repaint || drawing == Drawing::Closing) {
    replay(g);
  } else {
    CurrentScale scale(g);
    for (int k = 2; k <= lastVar(g); ++k) {
      g.LastX[k] = scale().x(currentX(g));
      g.LastY[k] = scale().y(k, g.Value[k]);
      PutPixel(g.LastX[k], g.LastY[k], g.VarColor[k]);
    }
    store(g);
  }
}

void incrementalStep(TDatosGrafico& g) {
  if (!windowOf(g)) return;
  SelectGraphicWindow(g.WindowNo);
  if (g.Kind == 'T') {
    SetDrawColor(g.BackColor);
    WriteTextAt(g.Layout.timeLabelX(), GraphLayout::TimeLabelY, LastTimeLabel);
    LastTimeLabel = FirstChars(FormatFixed(TIME, g.FieldWidth[1], g.Decimals[1]), 7);
    SetDrawColor(g.VarColor[1]);
    WriteTextAt(g.Layout.timeLabelX(), GraphLayout::TimeLabelY, LastTimeLabel);
  }
  // Straight from the fields: between two steps the caller may have changed
  // a range (the graphics dialog's grid stays editable), which the step's
  // pixels take up at once.
  const std::int32_t x = ScaleMap::x(g, currentX(g));
  // Dots on the pixels of the step before, itself drawn as dots, draw nothing
  // new (see FullRedraws). The time graph writes its time label in between,
  // which a curve may cross: it draws every step.
  std::array<std::int32_t, MaxGraphVars + 1> y{};
  bool samePixels = g.Kind != 'T';
  for (int k = 2; k <= lastVar(g); ++k) {
    y[k] = ScaleMap::y(g, k, g.Value[k]);
    samePixels = samePixels && x == g.LastX[k] && y[k] == g.LastY[k];
  }
  const std::uint64_t redraws = FullRedraws;
  DotsDrawn& before = IncrementalDots[g.WindowNo];
  const bool again = samePixels && before.dots && before.redraws == redraws &&
                     drawsWith(g, before.pens) && !DrawRepeatedDots;
  for (int k = 2; k <= lastVar(g); ++k) {
    const std::int32_t fromX = g.LastX[k], fromY = g.LastY[k];
    g.LastX[k] = x;
    g.LastY[k] = y[k];
    SetDrawColor(g.VarColor[k]);
    SetPen(0, g.LineWidth[k]);
    // One primitive for the segment: nothing can run between placing the pen
    // and drawing.
    if (again && FullRedraws == redraws) DrawLineAgain(fromX, fromY, g.LastX[k], g.LastY[k]);
    else DrawLine(fromX, fromY, g.LastX[k], g.LastY[k]);
    const double v = g.Value[k];
    if (v < g.NewMin[k]) {
      g.NewMin[k] = v > 0 ? v * 0.8 : v * 1.2;
      g.ScaleChanged = true;
    }
    if (v > g.NewMax[k]) {
      g.NewMax[k] = v > 0 ? v * 1.8 : v * 0.8;
      g.ScaleChanged = true;
    }
  }
  // After a repaint inside one of the pump points above, the dots are not
  // all that was drawn last.
  before.redraws = redraws;
  before.dots = samePixels && FullRedraws == redraws;
  if (before.dots && !again) before.pens = pensOf(g);
  store(g);
}

void saveBatchPictures(int number, const TDatosGrafico& g) {
  if (BatchPictureDir.empty()) return;
  const GraphicWindow* w = windowOf(g);
  if (!w) return;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(BatchPictureDir, ec);
  if (ec) throw IOError(BatchPictureDir, ec.message());
  GraphicSurface& s = platform().graphicWindows().surface(w->Handle);
  const std::string base =
      (fs::path(BatchPictureDir) / ("graph-" + std::to_string(number))).string();
  std::string error;
  if (!s.saveBmp(base + ".bmp", &error)) throw IOError(base + ".bmp", error);
  if (!s.savePng(base + ".png", &error)) throw IOError(base + ".png", error);
  if (!s.saveSvg(base + ".svg", &error)) throw IOError(base + ".svg", error);
}

// The closing path of graph i: its last redraw in its final scale, the
// user's "Continue", and its window closed.
void closeGraph(int i, TDatosGrafico& g) {
  if (!windowOf(g)) {
    advance(g, Cause::WindowGone);
    return;
  }
  SelectGraphicWindow(g.WindowNo);
  advance(g, Cause::Close);
  if (const GraphicWindow* w = windowOf(g)) platform().graphicWindows().activate(w->Handle);
  PlotGraph(g);
  saveBatchPictures(i, g);
  ShowContinue();
  // The wait may have let other windows paint; the graph's own window is the
  // one closed.
  if (!windowOf(g)) return;
  SelectGraphicWindow(g.WindowNo);
  CloseGraphicWindow();
}

void setInputEnabled(const TDatosGrafico& g, bool enabled) {
  if (const GraphicWindow* w = windowOf(g))
    platform().graphicWindows().setInputEnabled(w->Handle, enabled);
}

}  // namespace

namespace {

// A number as a person reads it: six significant digits, a point whatever
// the locale.
std::string spoken(double v) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
  return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("?");
}

std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

std::string DescribeGraph(const TDatosGrafico& g) {
  const int last = lastVar(g);
  const bool timePlot = g.Kind == 'T';
  const std::string across = timePlot ? std::string("TIME") : trimmed(g.VarName[1]);
  std::string curves;
  for (int k = 2; k <= last; ++k) curves += (k > 2 ? ", " : "") + trimmed(g.VarName[k]);
  std::string text = trimmed(g.Caption) + ": " + (curves.empty() ? "no curves" : curves) +
                     " against " + across + ". Horizontal axis: " + across + " from " +
                     spoken(timePlot ? 0.0 : g.VarMin[1]) + " to " + spoken(g.VarMax[1]) +
                     ". Vertical axis:";
  for (int k = 2; k <= last; ++k)
    text += (k > 2 ? ";" : "") + std::string(" ") + trimmed(g.VarName[k]) + " from " +
            spoken(g.VarMin[k]) + " to " + spoken(g.VarMax[k]);
  text += ".";
  const StoredPoints* points = g.Points.get();
  if (points && points->size() > 0) {
    const double* p = (*points)[points->size() - 1];
    text += " Latest at " + across + " " + spoken(p[0]) + ":";
    for (int k = 2; k <= std::min(last, points->valuesPerPoint()); ++k)
      text +=
          (k > 2 ? "," : "") + std::string(" ") + trimmed(g.VarName[k]) + " " + spoken(p[k - 1]);
    text += ".";
  }
  return text;
}

std::int32_t PixelY(const TDatosGrafico& g, int k, double v) { return ScaleMap::y(g, k, v); }

std::int32_t PixelX(const TDatosGrafico& g, double u) { return ScaleMap::x(g, u); }

void PlotGraph(TDatosGrafico& graph) {
  DrawingScope scope;
  const Drawing drawing = advance(graph, Cause::Plot);
  if (drawing == Drawing::Segment) incrementalStep(graph);
  else if (drawing != Drawing::Nothing) fullRedraw(graph, drawing);
}

void RepaintGraph(TDatosGrafico& graph) {
  const Drawing drawing = advance(graph, Cause::Repaint);
  if (drawing == Drawing::Nothing) return;
  DrawingScope scope;
  fullRedraw(graph, drawing);
}

void InitGraphics() {
  for (int i = 1; i <= GraphCount && i <= MaxGraphs; ++i) {
    if (!GraphSetupMode && Graphs[i] && isOpen(*Graphs[i])) closeGraph(i, *Graphs[i]);
    releaseSlot(i);
    Graphs[i] = freshRecord(1);
  }
  GraphSetupMode = false;
}

bool NewGraph() {
  if (GraphCount >= MaxGraphs) {
    ShowError("Too many graphics");
    return false;
  }
  ++GraphCount;
  releaseSlot(GraphCount);
  Graphs[GraphCount] = freshRecord(0);
  return true;
}

void CloseGraphics() {
  bool first = true;
  for (int i = std::min<int>(GraphCount, MaxGraphs); i >= 1; --i) {
    if (!Graphs[i]) continue;
    TDatosGrafico& g = *Graphs[i];
    if (isOpen(g)) {
      if (first) {
        first = false;
        ShowStatus("Closing Graphics");
        for (int j = 1; j < i; ++j)
          if (Graphs[j] && isOpen(*Graphs[j])) setInputEnabled(*Graphs[j], false);
      } else {
        setInputEnabled(g, true);
      }
      closeGraph(i, g);
    }
    releaseSlot(i);
  }
}

TDatosGrafico* EnsureGraph(int g) {
  if (g < 1 || g > GraphCount || g > MaxGraphs) return nullptr;
  if (!Graphs[g]) Graphs[g] = freshRecord(1);
  return Graphs[g].get();
}

std::size_t RetainedGraphCount() { return Plotter.Retained.size(); }

namespace {
// The drawing depth the primitives keep (platform/DrawingScope.h): a reset
// in the middle of a drawing leaves none behind.
const StateRegistration drawingDepthReset{StateLevel::ReportsAndGraphics, "DrawingDepth",
                                          [] { DrawingDepth = 0; }};
}  // namespace

void ResetGraphicsState() {
  Plotter = {};
  GraphRecords = {};
  GraphicWindowTable = {};
  DrawingDepth = 0;
}

void BeginGraphSetup() {
  FixedGraphSize = false;
  GraphSetupMode = true;
}

}  // namespace tarven
