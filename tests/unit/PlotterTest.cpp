#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/GraphicWindows.h"
#include "graphics/Plotter.h"
#include "interaction/StatusWindow.h"
#include "kernel/SimState.h"
#include "model/PredPrey.h"
#include "platform/raster/RasterSurface.h"
#include "platform/script/ScriptedUser.h"
#include "support/TestSupport.h"

using namespace tarven;
using namespace tarven::testing;

namespace {

constexpr Colour White = RGB(255, 255, 255);
constexpr Colour Green = RGB(0, 128, 0);
constexpr Colour Red = RGB(255, 0, 0);
constexpr Colour Blue = RGB(0, 0, 255);
constexpr Colour Black = RGB(0, 0, 0);

void SetVar(TDatosGrafico& g, int k, const char* name, double min, double max, Colour colour,
            int width = 7, int decimals = 1) {
  g.VarName[k] = name;
  g.VarMin[k] = min;
  g.VarMax[k] = max;
  g.VarColor[k] = colour;
  g.FieldWidth[k] = width;
  g.Decimals[k] = decimals;
}

// The model's time plot of a basic experiment: TIME 0..700, RABBITS and
// FOXES 0..5000.
void TimePlot(TDatosGrafico& g) { SetTimePlot(g, "Basic Experiment", 0, 700, 0, 0); }

// The model's phase plot: FOXES against RABBITS, both 0..4000.
void PhasePlot(TDatosGrafico& g) { SetPhasePlot(g, "Basic Experiment", 0, 0); }

// The window system asks graph window 1 to paint itself whenever a message
// box is up, as when the box had covered it.
class PaintDuringBoxes : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  MessageResult messageBox(MessageKind kind, const std::string& text,
                           MessageButtons buttons) override {
    if (GraphicWindow* w = GraphicWindowNumber(1)) {
      const bool skipped = w->SkipFirstPaint;
      graphicWindows().exposeNumber(1);
      if (!skipped && w->OnRepaint) ++repaintsDuringBoxes;
    }
    return HeadlessPlatform::messageBox(kind, text, buttons);
  }
  int repaintsDuringBoxes = 0;
};

class PlotterTest : public RunTimeTest {
 protected:
  void SetUp() override {
    RunTimeTest::SetUp();
    FixedGraphSize = true;
    GraphWindowWidth = GraphWindowHeight = 400;
  }
  // GraphCount fresh records, as the model's initialization makes them.
  void Fresh(int count) {
    GraphCount = static_cast<std::uint16_t>(count);
    InitGraphics();
  }
  void Plot(TDatosGrafico& g, double time, std::initializer_list<double> values) {
    TIME = time;
    g.Value[1] = time;
    int k = g.Kind == 'T' ? 2 : 1;
    for (double v : values) g.Value[k++] = v;
    PlotGraph(g);
  }
  GraphicSurface& Surface(const TDatosGrafico& g) {
    return platform_->graphicWindows().surface(GraphicWindowHandle(g.WindowNo));
  }
  std::vector<Colour> Picture(const TDatosGrafico& g) {
    GraphicSurface& s = Surface(g);
    std::vector<Colour> p;
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x) p.push_back(s.pixel(x, y));
    return p;
  }
  int Count(const std::string& line) const {
    auto t = Transcript();
    return static_cast<int>(std::count(t.begin(), t.end(), line));
  }
  // Colours found in rows [top, top + rows) of the graph's window.
  std::vector<Colour> ColoursInRows(const TDatosGrafico& g, int top, int rows) {
    GraphicSurface& s = Surface(g);
    std::vector<Colour> found;
    for (int y = top; y < top + rows && y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x)
        if (std::find(found.begin(), found.end(), s.pixel(x, y)) == found.end())
          found.push_back(s.pixel(x, y));
    return found;
  }
  static bool Has(const std::vector<Colour>& v, Colour c) {
    return std::find(v.begin(), v.end(), c) != v.end();
  }
  static std::string Warning(const char* text) {
    return std::string("message-box\tWarning\t") + text + "\t\tok\tdefault";
  }
};

TEST_F(PlotterTest, DegenerateRangesAreWidenedWithOneWarningEach) {
  struct Case {
    double value, min, max;
  };
  for (const Case& c : {Case{0, 0.05, 0.1}, Case{4, 2, 4}, Case{-4, -8, -4}}) {
    UseScript("");
    ResetGraphicsState();
    FixedGraphSize = true;
    Fresh(1);
    TDatosGrafico& g = *Graphs[1];
    PhasePlot(g);
    g.VarMin[2] = g.VarMax[2] = c.value;
    Plot(g, 0, {1000, c.value});
    EXPECT_DOUBLE_EQ(g.VarMin[2], c.min) << c.value;
    EXPECT_DOUBLE_EQ(g.VarMax[2], c.max) << c.value;
    EXPECT_DOUBLE_EQ(g.NewMin[2], c.min);
    EXPECT_DOUBLE_EQ(g.NewMax[2], c.max);
    EXPECT_EQ(Count(Warning("Minimum=Maximum. Graphic Scale was changed ")), 1) << c.value;
  }
  // Two degenerate variables: two warnings.
  UseScript("");
  ResetGraphicsState();
  FixedGraphSize = true;
  Fresh(1);
  PhasePlot(*Graphs[1]);
  Graphs[1]->VarMax[1] = Graphs[1]->VarMin[1];
  Graphs[1]->VarMax[2] = Graphs[1]->VarMin[2];
  Plot(*Graphs[1], 0, {0, 0});
  EXPECT_EQ(Count(Warning("Minimum=Maximum. Graphic Scale was changed ")), 2);
}

TEST_F(PlotterTest, TheXAxisLiesAtTheValueZeroOrTwentyPixelsAboveTheBottom) {
  struct Case {
    double min, max;
    int ticksBelow;
  };
  for (const Case& c : {Case{0, 5000, 0}, Case{5, 100, 0}, Case{-100, 100, 5}}) {
    UseScript("");
    ResetGraphicsState();
    FixedGraphSize = true;
    Fresh(1);
    TDatosGrafico& g = *Graphs[1];
    PhasePlot(g);
    g.VarMin[2] = c.min;
    g.VarMax[2] = c.max;
    Plot(g, 0, {1000, 50});
    ASSERT_EQ(g.Layout.PlotHeight, 249);                            // 0.7 x 356
    const int expected = c.min == 0 ? 249 : c.min > 0 ? 229 : 124;  // 124.5 to even
    EXPECT_EQ(g.Layout.XAxisY, expected) << c.min;
    EXPECT_EQ(g.Layout.YTick, 20);
    EXPECT_EQ(g.Layout.YAxisBottom, g.Layout.XAxisY + c.ticksBelow * g.Layout.YTick) << c.min;
    EXPECT_EQ(g.Layout.YAxisTop, g.Layout.XAxisY - (10 - c.ticksBelow) * g.Layout.YTick) << c.min;
    // The axis is drawn there, in the colour of variable 1.
    int onAxis = 0;
    for (int x = g.Layout.XAxisLeft + 2; x < g.Layout.XAxisRight - 2; ++x)
      onAxis += Surface(g).pixel(x, g.Layout.XAxisY) == Green;
    EXPECT_GT(onAxis, (g.Layout.XAxisRight - g.Layout.XAxisLeft) / 2) << c.min;
  }
}

TEST_F(PlotterTest, TimePlotOf353PixelsHasTicksOf15AndLabelsTo703) {
  Fresh(1);
  TDatosGrafico& g = *Graphs[1];
  TimePlot(g);
  Plot(g, 0, {1000, 750});
  EXPECT_EQ(g.Layout.PlotWidth, 353);
  EXPECT_EQ(g.Layout.XTick, 15);
  EXPECT_EQ(g.Layout.TimePerTick, 37);
  EXPECT_EQ(g.Layout.XAxisRight, 360);
  EXPECT_EQ(g.Layout.XAxisLeft, 75);
  EXPECT_EQ(g.Layout.LeftMargin, 75);
  // The labels 0, 37 and 703 stand as the same texts written on their own.
  OpenGraphicWindow(400, 400, "scratch");
  SetWindowColor(White);
  ClearGraphicWindow();
  SetTextAnchor(1, 0);
  SetTextFont(0, 1, 1);
  SetDrawColor(Black);
  GraphicSurface& scratch = platform_->graphicWindows().surface(GraphicWindowHandle(2));
  const int h = scratch.textHeight("0", CurrentGraphicWindow->Font);
  for (const auto& [i, label] :
       {std::pair{0, "     0"}, std::pair{1, "    37"}, std::pair{19, "   703"}}) {
    const int x = 75 + i * 15, y = g.Layout.YAxisBottom + 40;
    WriteTextAt(x, y, label);
    const int w = TextWidthOf(label), left = x - w / 2;
    for (int dx = 0; dx <= h; ++dx)
      for (int dy = 0; dy <= w; ++dy)
        ASSERT_EQ(Surface(g).pixel(left + dx, y - dy), scratch.pixel(left + dx, y - dy))
            << "label " << label << " at " << dx << "," << dy;
  }
}

TEST_F(PlotterTest, ASlowClockGetsOneTimeUnitPerTick) {
  Fresh(1);
  TDatosGrafico& g = *Graphs[1];
  TimePlot(g);
  g.VarMax[1] = 10;  // below the 19 ticks
  Plot(g, 0, {1000, 750});
  EXPECT_EQ(g.Layout.TimePerTick, 1);
  Plot(g, 10, {1000, 750});
  EXPECT_EQ(g.LastX[2], 75 + 10 * 15);
}

TEST_F(PlotterTest, ATimePlotTooNarrowForATickStillHasAScale) {
  GraphWindowWidth = 90;  // client 82, plot width 74: no tick fits
  GraphWindowHeight = 120;
  Fresh(1);
  TDatosGrafico& g = *Graphs[1];
  TimePlot(g);
  for (double t : {0.0, 100.0, 650.0}) Plot(g, t, {1000, 750});
  EXPECT_EQ(g.Layout.TimePerTick, 700);
  EXPECT_EQ(g.Layout.XAxisRight, 75 + 15);
  EXPECT_EQ(g.LastX[2], 75 + 14);  // 650 / 700 x 15
}

TEST_F(PlotterTest, RangesWidenOnlyFromTheSecondPoint) {
  struct Case {
    double min, max, value, newMin, newMax;
    bool changed;
  };
  const Case cases[] = {
      {0, 5000, 6000, 0, 10800, true},    // above: 1.8 x the value
      {0, 5000, -10, -12, 5000, true},    // below, not positive: 1.2 x
      {100, 5000, 50, 40, 5000, true},    // below, positive: 0.8 x
      {-100, -50, -20, -100, -16, true},  // above, not positive: 0.8 x
      {0, 5000, 2500, 0, 5000, false},
  };
  for (const Case& c : cases) {
    UseScript("");
    ResetGraphicsState();
    FixedGraphSize = true;
    Fresh(1);
    TDatosGrafico& g = *Graphs[1];
    TimePlot(g);
    g.NumVars = 2;
    g.VarMin[2] = c.min;
    g.VarMax[2] = c.max;
    Plot(g, 0, {c.value});  // the first point is never compared
    EXPECT_FALSE(g.ScaleChanged);
    EXPECT_EQ(g.NewMax[2], c.max);
    Plot(g, 1, {c.value});
    EXPECT_DOUBLE_EQ(g.NewMin[2], c.newMin) << c.value;
    EXPECT_DOUBLE_EQ(g.NewMax[2], c.newMax) << c.value;
    EXPECT_EQ(g.ScaleChanged, c.changed) << c.value;
    // Until the graph closes, the curve keeps its first scale.
    EXPECT_EQ(g.VarMax[2], c.max);
  }
}

// What a screen reader says of a graph: caption, the axes with their ranges
// in the present scale, and the latest point; numbers with a point in any
// locale.
TEST_F(PlotterTest, TheDescriptionNamesTheAxesTheirRangesAndTheLatestPoint) {
  UseScript("");
  ResetGraphicsState();
  FixedGraphSize = true;
  Fresh(2);
  TDatosGrafico& time = *Graphs[1];
  TimePlot(time);
  EXPECT_EQ(DescribeGraph(time),
            "Basic Experiment: RABBITS, FOXES against TIME. Horizontal axis: TIME from 0 to 700. "
            "Vertical axis: RABBITS from 0 to 5000; FOXES from 0 to 5000.");
  Plot(time, 0, {1000, 500});
  Plot(time, 12.5, {1234.5678, 0.25});
  EXPECT_EQ(DescribeGraph(time),
            "Basic Experiment: RABBITS, FOXES against TIME. Horizontal axis: TIME from 0 to 700. "
            "Vertical axis: RABBITS from 0 to 5000; FOXES from 0 to 5000. Latest at TIME 12.5: "
            "RABBITS 1234.57, FOXES 0.25.");
  TDatosGrafico& phase = *Graphs[2];
  PhasePlot(phase);
  phase.VarMin[1] = -2.5e-7;
  Plot(phase, 0, {3000, 700});
  EXPECT_EQ(DescribeGraph(phase),
            "Basic Experiment: FOXES against RABBITS. Horizontal axis: RABBITS from -2.5e-07 to "
            "4000. Vertical axis: FOXES from 0 to 4000. Latest at RABBITS 3000: FOXES 700.");
}

TEST_F(PlotterTest, ARepaintOfASinglePointShowsAxesAndLegendButNoData) {
  Fresh(1);
  TDatosGrafico& g = *Graphs[1];
  PhasePlot(g);
  Plot(g, 0, {1010, 1010});  // between grid lines
  const auto before = Picture(g);
  ASSERT_EQ(Surface(g).pixel(g.LastX[2], g.LastY[2]), Red);
  platform_->graphicWindows().exposeNumber(1);
  EXPECT_EQ(Surface(g).pixel(g.LastX[2], g.LastY[2]), White);
  auto after = Picture(g);
  after[static_cast<std::size_t>(g.LastY[2]) * Surface(g).width() + g.LastX[2]] = Red;
  EXPECT_EQ(after, before);
}

TEST_F(PlotterTest, RepaintsRedrawTheSameCurveAndTheNextStepGoesOnFromItsLastPoint) {
  // Two identical graphs; one is repainted along the way, also from inside
  // the other's first drawing (the window system's paint arriving while the
  // plotter waits for the warning box). Both end as the same picture.
  auto user = ScriptedUser::fromText("", "test script");
  auto p = std::make_unique<PaintDuringBoxes>(std::move(user));
  PaintDuringBoxes& painting = *p;
  platform_ = p.get();
  setPlatform(std::move(p));
  InstallStatusHandlers();
  Fresh(2);
  for (int i : {1, 2}) {
    PhasePlot(*Graphs[i]);
    Graphs[i]->VarMin[1] = Graphs[i]->VarMax[1] = 4000;  // one warning: 2000..4000
  }
  TDatosGrafico &a = *Graphs[1], &b = *Graphs[2];
  const double path[][2] = {{2000, 1000}, {2500, 1500}, {3000, 1200}, {3500, 2500}, {2200, 3000}};
  for (int p = 0; p < 5; ++p) {
    Plot(a, p, {path[p][0], path[p][1]});
    Plot(b, p, {path[p][0], path[p][1]});
    if (p == 2) {
      const auto lastX = a.LastX, lastY = a.LastY;
      platform_->graphicWindows().exposeNumber(1);
      EXPECT_EQ(a.LastX, lastX);
      EXPECT_EQ(a.LastY, lastY);
      EXPECT_EQ(Picture(a), Picture(b));
    }
  }
  EXPECT_EQ(painting.repaintsDuringBoxes, 1);  // during b's warning; a's first paint is skipped
  EXPECT_EQ(a.Points->size(), 5u);
  EXPECT_EQ(Picture(a), Picture(b));
}

TEST_F(PlotterTest, ARepaintWhileGraphsAreSetUpWaitsAndTheNextPlotDrawsTheGraphAnew) {
  // Two identical graphs; a's window asks to be painted while a new graph is
  // being set up (the graphics dialog between its graphs). Nothing is drawn
  // then; a's next point draws a afresh with that point alone, as b looks
  // when that point is its first.
  Fresh(2);
  TDatosGrafico &a = *Graphs[1], &b = *Graphs[2];
  PhasePlot(a);
  PhasePlot(b);
  Plot(a, 0, {1000, 750});
  Plot(a, 1, {2000, 1750});
  platform_->graphicWindows().exposeNumber(1);  // the window system's first paint, ignored
  const auto before = Picture(a);
  GraphSetupMode = true;
  platform_->graphicWindows().exposeNumber(1);
  EXPECT_EQ(Picture(a), before);
  EXPECT_EQ(a.Phase, GraphPhase::Stale);
  Plot(a, 2, {3000, 2750});
  Plot(b, 2, {3000, 2750});
  EXPECT_EQ(a.Phase, GraphPhase::Shown);
  EXPECT_EQ(Picture(a), Picture(b));
  EXPECT_EQ(a.Points->size(), 3u);
  // Once set up, a repaint shows every point again.
  GraphSetupMode = false;
  platform_->graphicWindows().exposeNumber(1);
  EXPECT_NE(Picture(a), Picture(b));
  EXPECT_EQ(a.Points->size(), 3u);
}

// The window system asks graph window 1 to paint itself at the first
// drawing primitive after being armed, as when the window is uncovered
// again while it is being painted.
class PaintDuringDrawing : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  void skipPump(PumpPoint point) override {
    if (armed && point == PumpPoint::Drawing) {
      armed = false;
      graphicWindows().exposeNumber(1);
    }
    HeadlessPlatform::skipPump(point);
  }
  bool armed = false;
};

TEST_F(PlotterTest, ARepaintInsideARepaintAddsNoPoint) {
  auto p = std::make_unique<PaintDuringDrawing>(ScriptedUser::fromText("", "test script"));
  PaintDuringDrawing& painting = *p;
  platform_ = p.get();
  setPlatform(std::move(p));
  InstallStatusHandlers();
  Fresh(1);
  TDatosGrafico& g = *Graphs[1];
  PhasePlot(g);
  for (int p = 0; p < 3; ++p) Plot(g, p, {1000.0 + 500 * p, 750});
  platform_->graphicWindows().exposeNumber(1);  // the window system's first paint, ignored
  const auto lastX = g.LastX, lastY = g.LastY;
  painting.armed = true;
  platform_->graphicWindows().exposeNumber(1);
  EXPECT_FALSE(painting.armed);
  EXPECT_EQ(g.Points->size(), 3u);
  EXPECT_EQ(g.LastX, lastX);
  EXPECT_EQ(g.LastY, lastY);
  // The curve is drawn last, over the grid the outer repaint drew again.
  const int y = PixelY(g, 2, 750);
  for (int x = PixelX(g, 1000) + 1; x < PixelX(g, 2000); ++x)
    ASSERT_EQ(Surface(g).pixel(x, y), Red) << x;
}

TEST_F(PlotterTest, ARepaintDuringTheRunKeepsTheFirstScaleAndWarnsOfNothing) {
  // RABBITS leave their range; the window is then covered and uncovered
  // while the run goes on. The new range waits for the closing redraw.
  Fresh(1);
  TDatosGrafico& g = *Graphs[1];
  TimePlot(g);
  Plot(g, 0, {1000, 750});
  Plot(g, 1, {6000, 750});
  ASSERT_TRUE(g.ScaleChanged);
  const std::size_t asked = Transcript().size();
  platform_->graphicWindows().exposeNumber(1);
  EXPECT_EQ(g.VarMax[2], 5000);
  EXPECT_EQ(Transcript().size(), asked);  // no "Graphic Scale was changed"
  EXPECT_TRUE(g.ScaleChanged);
}

TEST_F(PlotterTest, LegendListsTheTimePlotsCurvesAndTheXYPlotsVariableOneFirst) {
  struct Case {
    char kind;
    int width;
    const char* name;
    int lineOf[4];  // legend line of variables 1..3 (0: not listed)
  };
  const Case cases[] = {
      {'T', 400, "N", {0, 1, 1, 0}},
      {'X', 400, "N", {1, 1, 1, 0}},
      // 12-letter names in a narrow window: each variable ends its line.
      {'X', 250, "ABCDEFGHIJKL", {1, 2, 3, 0}},
  };
  for (const Case& c : cases) {
    UseScript("");
    ResetGraphicsState();
    FixedGraphSize = true;
    GraphWindowWidth = static_cast<std::uint16_t>(c.width);
    GraphWindowHeight = 400;
    Fresh(1);
    TDatosGrafico& g = *Graphs[1];
    g.Kind = c.kind;
    g.NumVars = 3;
    g.BackColor = White;
    const Colour colours[] = {0, RGB(1, 2, 3), Green, Blue};
    for (int k = 1; k <= 3; ++k) SetVar(g, k, c.name, 0, 5000, colours[k]);
    Plot(g, 0, {1000, 1000, 1000});
    for (int k = 1; k <= 3; ++k)
      for (int line = 1; line <= 3; ++line) {
        const bool shown =
            Has(ColoursInRows(g, g.Layout.PlotHeight + 50 + (line - 1) * 20, 12), colours[k]);
        EXPECT_EQ(shown, c.lineOf[k - 1] == line)
            << c.kind << " width " << c.width << " variable " << k << " line " << line;
      }
  }
}

TEST_F(PlotterTest, NewGraphRefusesTheHundredAndFirstAndLeavesLineWidthsZero) {
  GraphCount = 99;
  ASSERT_TRUE(NewGraph());
  EXPECT_EQ(GraphCount, 100);
  EXPECT_EQ(Graphs[100]->LineWidth[2], 0);
  EXPECT_EQ(Graphs[100]->Phase, GraphPhase::New);
  EXPECT_FALSE(NewGraph());
  EXPECT_EQ(GraphCount, 100);
  EXPECT_EQ(Transcript().back(), "message-box\tError\tToo many graphics\t\tok\tdefault");
  GraphSetupMode = true;
  Fresh(2);
  EXPECT_EQ(Graphs[1]->LineWidth[15], 1);
  EXPECT_FALSE(GraphSetupMode);
}

TEST_F(PlotterTest, CloseGraphicsShowsEachGraphFromTheLastInItsFinalScale) {
  Fresh(3);  // graph 3 never gets a window
  PhasePlot(*Graphs[1]);
  TimePlot(*Graphs[2]);
  Plot(*Graphs[1], 0, {1000, 750});
  Plot(*Graphs[2], 0, {1000, 750});
  Plot(*Graphs[2], 1, {6000, 750});  // RABBITS leave their range
  const std::size_t before = Transcript().size();
  CloseGraphics();
  auto t = Transcript();
  std::vector<std::string> waits(t.begin() + static_cast<long>(before), t.end());
  EXPECT_EQ(waits, (std::vector<std::string>{
                       "status-ok\t\tClosing Graphics\t\tok\tdefault",
                       Warning("Graphic Scale was changed "),
                       "status-ok\t\tContinue\t\tok\tdefault",
                       "status-ok\t\tContinue\t\tok\tdefault",
                   }));
  EXPECT_EQ(GraphicWindowCount, 0);
  EXPECT_EQ(platform_->graphicWindows().count(), 0);
  EXPECT_EQ(GraphCount, 3);
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(Graphs[i]) << i;
}

TEST_F(PlotterTest, WhileOneGraphWaitsToCloseTheOthersTakeNoInput) {
  // "Closing Graphics", graph 3's Continue, and then graph 2's Continue is
  // answered with something else: the closing stops there, and the windows
  // can be looked at as they are while graph 2 waits.
  UseScript("ok\nok\nmenu 1\n");
  Fresh(3);
  for (int i = 1; i <= 3; ++i) {
    PhasePlot(*Graphs[i]);
    Plot(*Graphs[i], 0, {1000, 750});
  }
  const int first = GraphicWindowHandle(1), second = GraphicWindowHandle(2);
  EXPECT_TRUE(ThrowsWith<ScriptError>([] { CloseGraphics(); },
                                      "line 3: \"menu 1\" does not fit the wait: status-ok"));
  EXPECT_EQ(GraphicWindowCount, 2);  // graph 3 is closed
  EXPECT_FALSE(platform_->graphicWindows().inputEnabled(first));
  EXPECT_TRUE(platform_->graphicWindows().inputEnabled(second));  // given back for its turn
  EXPECT_EQ(platform_->graphicWindows().active(), second);
}

TEST_F(PlotterTest, TheClosingRedrawLaysTheGraphOutForTheWidenedRange) {
  // RABBITS go below 0 in a window of the same size as b's, whose range
  // starts where the widened one does: the closing redraw places the axes
  // and ticks as b has them, not as the first scale had them.
  Fresh(2);
  TDatosGrafico &a = *Graphs[1], &b = *Graphs[2];
  TimePlot(a);
  TimePlot(b);
  Plot(a, 0, {1000, 750});
  Plot(a, 1, {-500, 750});  // RABBITS from -600
  b.VarMin[2] = -600;
  Plot(b, 0, {1000, 750});
  const std::int32_t firstAxis = a.Layout.XAxisY;
  a.Phase = GraphPhase::Closing;
  PlotGraph(a);
  ASSERT_EQ(a.VarMin[2], -600);
  EXPECT_NE(a.Layout.XAxisY, firstAxis);
  EXPECT_EQ(a.Layout.XAxisY, b.Layout.XAxisY);
  EXPECT_EQ(a.Layout.YAxisBottom, b.Layout.YAxisBottom);
  EXPECT_EQ(a.Layout.YAxisTop, b.Layout.YAxisTop);
}

TEST_F(PlotterTest, TheClosingRedrawUsesTheWidenedRangeAndIsSavedInBatchRuns) {
  BatchPictureDir = "pictures/run";
  Fresh(1);
  TDatosGrafico& g = *Graphs[1];
  TimePlot(g);
  Plot(g, 0, {1000, 750});
  Plot(g, 1, {6000, 750});
  // Keep the record to look at it after the closing redraw.
  std::vector<Colour> closing;
  auto keep = std::move(Graphs[1]);
  Graphs[1] = nullptr;
  keep->Phase = GraphPhase::Closing;
  PlotGraph(*keep);
  EXPECT_DOUBLE_EQ(keep->VarMax[2], 10800);
  EXPECT_DOUBLE_EQ(keep->VarMax[3], 5000);  // FOXES stayed inside
  closing = Picture(*keep);
  // The same through CloseGraphics, with the pictures written.
  Graphs[1] = std::move(keep);
  Graphs[1]->Phase = GraphPhase::Shown;
  CloseGraphics();
  ASSERT_TRUE(std::filesystem::exists("pictures/run/graph-1.png"));
  QImage bmp("pictures/run/graph-1.bmp", "BMP");
  ASSERT_EQ(bmp.width(), 392);
  ASSERT_EQ(bmp.height(), 356);
  std::vector<Colour> saved;
  for (int y = 0; y < bmp.height(); ++y)
    for (int x = 0; x < bmp.width(); ++x) saved.push_back(fromQRgb(bmp.pixel(x, y)));
  EXPECT_EQ(saved, closing);
  EXPECT_EQ(QImage("pictures/run/graph-1.png").convertToFormat(QImage::Format_RGB32),
            bmp.convertToFormat(QImage::Format_RGB32));
}

TEST_F(PlotterTest, AGraphWithoutAWindowDrawsNothingAnywhere) {
  for (int k = 1; k <= 150; ++k) ASSERT_EQ(OpenGraphicWindow(60, 60, "w"), k);
  SetWindowColor(Blue);
  ClearGraphicWindow();
  GraphicSurface& last = platform_->graphicWindows().surface(GraphicWindowHandle(150));
  const Colour corner = last.pixel(0, 0);
  Fresh(1);
  TDatosGrafico& g = *Graphs[1];
  PhasePlot(g);
  for (int p = 0; p < 3; ++p) Plot(g, p, {1000.0 + p, 750});
  EXPECT_EQ(g.WindowNo, 0);
  EXPECT_EQ(g.Phase, GraphPhase::NoWindow);
  EXPECT_EQ(Count("message-box\tError\tMaximum number of Graphic Windows exceeded\t\tok\tdefault"),
            1);
  for (int y = 0; y < last.height(); ++y)
    for (int x = 0; x < last.width(); ++x) ASSERT_EQ(last.pixel(x, y), corner);
  CloseGraphics();  // nothing of this graph is open: no wait, no window closed
  EXPECT_EQ(GraphicWindowCount, 150);
  EXPECT_EQ(Count("status-ok\t\tClosing Graphics\t\tok\tdefault"), 0);
}

TEST_F(PlotterTest, RecordsReplacedDuringSetUpLiveUntilTheirWindowsClose) {
  Fresh(2);
  PhasePlot(*Graphs[1]);
  TimePlot(*Graphs[2]);
  for (int p = 0; p < 3; ++p) {
    Plot(*Graphs[1], p, {1000.0 + 100 * p, 750});
    Plot(*Graphs[2], p, {1000.0 + 100 * p, 750});
  }
  const auto oldPicture = Picture(*Graphs[1]);
  // A new experiment: the old windows stay and keep repainting.
  GraphSetupMode = true;
  InitGraphics();
  EXPECT_EQ(GraphicWindowCount, 2);
  EXPECT_EQ(RetainedGraphCount(), 2u);
  EXPECT_EQ(Graphs[1]->Phase, GraphPhase::New);
  PhasePlot(*Graphs[1]);
  Plot(*Graphs[1], 0, {3000, 3000});
  EXPECT_EQ(Graphs[1]->WindowNo, 3);
  platform_->graphicWindows().exposeNumber(1);
  SelectGraphicWindow(1);
  TDatosGrafico probe;
  probe.WindowNo = 1;
  EXPECT_EQ(Picture(probe), oldPicture);
  // Closing the graphics closes the new windows only.
  CloseGraphics();
  EXPECT_EQ(GraphicWindowCount, 2);
  EXPECT_EQ(RetainedGraphCount(), 2u);
  CloseAllGraphicWindows();
  EXPECT_EQ(RetainedGraphCount(), 0u);
}

TEST_F(PlotterTest, InitGraphicsClosesTheOldWindowsOutsideSetUp) {
  Fresh(2);
  PhasePlot(*Graphs[1]);
  TimePlot(*Graphs[2]);
  Plot(*Graphs[1], 0, {1000, 750});
  Plot(*Graphs[2], 0, {1000, 750});
  const std::size_t before = Transcript().size();
  InitGraphics();
  EXPECT_EQ(Transcript().size(), before + 2);  // a Continue for each
  EXPECT_EQ(Transcript().back(), "status-ok\t\tContinue\t\tok\tdefault");
  EXPECT_EQ(GraphicWindowCount, 0);
  EXPECT_EQ(RetainedGraphCount(), 0u);
  EXPECT_EQ(Graphs[1]->Phase, GraphPhase::New);
  EXPECT_EQ(Graphs[2]->Phase, GraphPhase::New);
}

TEST_F(PlotterTest, PlottingAfterTheGraphicsClosedOpensAFreshWindow) {
  Fresh(2);
  PhasePlot(*Graphs[1]);
  Plot(*Graphs[1], 0, {1000, 750});
  CloseGraphics();
  EXPECT_FALSE(Graphs[1]);
  TDatosGrafico* g = EnsureGraph(1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->LineWidth[2], 1);
  PhasePlot(*g);
  Plot(*g, 651, {1200, 800});
  EXPECT_EQ(GraphicWindowCount, 1);
  EXPECT_EQ(EnsureGraph(1), g);
  EXPECT_EQ(EnsureGraph(3), nullptr);
}

TEST_F(PlotterTest, AGraphPastItsCapRepaintsItsThinnedCurveFromTheFirstToTheLatestPoint) {
  StoredPointCap = 16;
  Fresh(1);
  TDatosGrafico& g = *Graphs[1];
  TimePlot(g);
  for (int i = 0; i <= 1000; ++i) Plot(g, i * 0.5, {2000.0 + i, 1000.0});
  ASSERT_LE(g.Points->size(), 16u);
  EXPECT_EQ((*g.Points)[0][0], 0.0);
  EXPECT_EQ((*g.Points)[g.Points->size() - 1][0], 500.0);
  platform_->graphicWindows().exposeNumber(g.WindowNo);
  // The FOXES line is whole from time 0 to 500, and stops there.
  const int y = PixelY(g, 3, 1000.0);
  for (int x = PixelX(g, 0.0); x <= PixelX(g, 500.0); ++x)
    ASSERT_EQ(Surface(g).pixel(x, y), Red) << x;
  EXPECT_NE(Surface(g).pixel(PixelX(g, 500.0) + 1, y), Red);
  EXPECT_EQ(Surface(g).pixel(PixelX(g, 500.0), PixelY(g, 2, 3000.0)), Green);
}

}  // namespace

namespace {

// Points that fall on the pixels of the point before are not drawn again
// when that changes no pixel: two curves (one of width 3) that meet and
// cross on the same pixels, many points on each pixel, a jump away and
// back. Drawn so and drawn in full, as the rows come, at a repaint and at
// the closing redraw, the pictures and the drawings are the same.
TEST_F(PlotterTest, PointsOnThePixelsOfThePointBeforeDrawTheSamePicture) {
  Fresh(2);
  for (int i : {1, 2}) {
    PhasePlot(*Graphs[i]);
    Graphs[i]->NumVars = 3;
    SetVar(*Graphs[i], 3, "HARES", 0, 4000, Blue);
    Graphs[i]->LineWidth[3] = 3;
  }
  TDatosGrafico &a = *Graphs[1], &b = *Graphs[2];
  auto plot = [&](double x, double y2, double y3) {
    for (TDatosGrafico* g : {&a, &b}) {
      DrawRepeatedDots = g == &b;
      Plot(*g, 0, {x, y2, y3});
    }
    DrawRepeatedDots = false;
  };
  for (int i = 0; i < 60; ++i) {
    const double x = i < 30 ? 2000 + i % 4 : 2100 + i % 3;
    plot(x, 1000 + i % 5, i % 20 < 10 ? 1001 : 1030 - i % 2);
    if (i == 40) plot(3000, 2000, 500);  // away, and back at the next point
  }
  EXPECT_EQ(Picture(a), Picture(b));
  auto drawings = [&] {
    std::string one, two;
    ASSERT_TRUE(Surface(a).saveSvg((workDir_ / "a.svg").string(), nullptr));
    ASSERT_TRUE(Surface(b).saveSvg((workDir_ / "b.svg").string(), nullptr));
    std::getline(std::ifstream(workDir_ / "a.svg"), one, '\0');
    std::getline(std::ifstream(workDir_ / "b.svg"), two, '\0');
    EXPECT_GT(one.size(), 1000u);
    EXPECT_EQ(one, two);
  };
  drawings();
  platform_->graphicWindows().exposeNumber(1);
  DrawRepeatedDots = true;
  platform_->graphicWindows().exposeNumber(2);
  DrawRepeatedDots = false;
  EXPECT_EQ(Picture(a), Picture(b));
  drawings();
}

TEST(StoredPoints, KeepOnlyTheValuesUsedInBlocksThatNeverMove) {
  PointBlockHook = nullptr;
  StoredPoints points(3, 4);  // x and two curves, room for 4 points a block
  for (int p = 0; p < 9; ++p) {
    const double v[3] = {p * 0.5, 100.0 + p, -1.0 * p};
    points.push_back(v);
  }
  const double* first = points[0];
  ASSERT_EQ(points.size(), 9u);
  EXPECT_EQ(points.valuesPerPoint(), 3);
  for (std::size_t p = 0; p < 9; ++p) {
    EXPECT_EQ(points[p][0], p * 0.5);
    EXPECT_EQ(points[p][1], 100.0 + p);
    EXPECT_EQ(points[p][2], -1.0 * p);
  }
  const double more[3] = {9, 9, 9};
  points.push_back(more);
  EXPECT_EQ(points[0], first);  // growing copied nothing
}

TEST(StoredPoints, PastTheCapEveryOtherPointGoesAndTheFirstAndTheLatestStay) {
  for (std::size_t cap : {4u, 5u, 8u, 13u, 64u}) {
    std::size_t blocks = 0;
    PointBlockHook = [&](std::size_t) { return ++blocks > 0; };
    StoredPoints points(2, 3, cap);  // blocks of 3 points
    for (int p = 0; p < 5000; ++p) {
      const double v[2] = {1.0 * p, -2.0 * p};
      points.push_back(v);
      const std::size_t n = points.size();
      ASSERT_LE(n, cap) << p;
      ASSERT_EQ(points[n - 1][0], p) << cap;  // the latest
      ASSERT_EQ(points[n - 1][1], -2.0 * p) << cap;
      // The others evenly spaced from the first: the picture thins evenly.
      for (std::size_t j = 0; j + 1 < n; ++j) {
        ASSERT_EQ(points[j][0], 1.0 * j * points.stride()) << cap << " at " << p;
        ASSERT_EQ(points[j][1], -2.0 * j * points.stride());
      }
      if (points.stride() > 1) {
        ASSERT_GE(n, cap / 2);  // thinned no further than needed
      }
    }
    EXPECT_GT(points.stride(), 1u) << cap;
    EXPECT_EQ(blocks, (cap + 2) / 3) << cap;  // never more room than the cap
  }
  PointBlockHook = nullptr;
}

TEST(StoredPoints, MemoryRunningOutKeepsThePointsAndThinsThemInTheRoomTheyHave) {
  int blocks = 0;
  // All at once refused; then blocks of the default size, the second refused.
  PointBlockHook = [&](std::size_t bytes) {
    if (bytes > StoredPoints::DefaultBlockPoints * sizeof(double)) return false;
    return ++blocks < 2;
  };
  StoredPoints points(1, 3 * StoredPoints::DefaultBlockPoints);
  double v = 0;
  for (std::size_t p = 0; p < StoredPoints::DefaultBlockPoints; ++p, ++v) points.push_back(&v);
  EXPECT_THROW(points.push_back(&v), std::bad_alloc);
  EXPECT_EQ(points.size(), StoredPoints::DefaultBlockPoints);
  EXPECT_EQ(points[points.size() - 1][0], v - 1);
  // Later points fit in the room there is, without asking for more.
  for (int p = 0; p < 250000; ++p, ++v) points.push_back(&v);
  EXPECT_EQ(blocks, 2);
  EXPECT_LE(points.size(), StoredPoints::DefaultBlockPoints);
  EXPECT_EQ(points[0][0], 0);
  EXPECT_EQ(points[points.size() - 1][0], v - 1);
  // Without room for a single point nothing is kept, and memory is asked for
  // once.
  blocks = 0;
  PointBlockHook = [&](std::size_t) { return ++blocks < 0; };
  StoredPoints none(2, 10);
  const double w[2] = {1, 2};
  EXPECT_THROW(none.push_back(w), std::bad_alloc);
  EXPECT_NO_THROW(none.push_back(w));
  EXPECT_EQ(none.size(), 0u);
  EXPECT_EQ(blocks, 1);
  PointBlockHook = nullptr;
}

}  // namespace
