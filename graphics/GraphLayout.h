#pragma once
// Where a graph's parts lie in its window: plot area, axes, ticks and the
// places of its texts.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarven {

// Rounds to the nearest integer, halves to even. Values far outside any
// window (a curve running away, a range of zero width) are held at a distance
// that still draws as a line leaving the window; a value that is not a number
// lands on 0.
inline std::int32_t RoundPixel(double v) {
  constexpr double Far = 1'000'000.0;
  if (std::isnan(v)) return 0;
  // rint in the default rounding mode: adding and taking away 1.5 * 2^52
  // leaves no bits below the units, rounded to nearest, halves to even, for
  // every |v| below 2^51. A call of rint per pixel was a tenth of drawing a
  // large data file.
  constexpr double Shift = 0x1.8p52;
  return static_cast<std::int32_t>((std::clamp(v, -Far, Far) + Shift) - Shift);
}

// What a graph's layout depends on: the window's client size, the kind of
// plot and the ranges the axes are drawn for.
struct LayoutBasis {
  char kind = 0;  // 'T' time plot, 'X' x-y plot
  double width = 0, height = 0;
  double min2 = 0, max2 = 0;  // variable 2's range: where the x axis lies
  double max1 = 0;            // variable 1's upper end: a time plot's time per tick
  bool operator==(const LayoutBasis&) const = default;
};

// A graph's layout in pixels, made from its basis once: every full redraw
// with the same window size and ranges draws with the same layout. Its
// fields keep the names the graph record always gave them.
struct GraphLayout {
  bool made = false;  // false in a fresh record, before its first full redraw
  LayoutBasis basis;
  std::int32_t PlotWidth = 0, PlotHeight = 0;  // 0.9 and 0.7 of the client size
  std::int32_t XAxisY = 0;                     // the x axis: where variable 2 is 0
  std::int32_t LeftMargin = 0;                 // the y axis
  std::int32_t XTick = 0, YTick = 0;           // pixels between two ticks
  std::int32_t Ticks = 0;                      // x ticks after the first
  std::int32_t TimePerTick = 0;                // time plot: time units between two x ticks
  std::int32_t XAxisLeft = 0, XAxisRight = 0;
  std::int32_t YAxisBottom = 0, YAxisTop = 0;  // variable 2's lowest and highest value

  GraphLayout() = default;
  explicit GraphLayout(const LayoutBasis& b) : made(true), basis(b) {
    const double a = b.min2, top = b.max2;
    PlotWidth = RoundPixel(b.width * 0.9);
    PlotHeight = RoundPixel(b.height * 0.7);
    XAxisY = a <= 0 ? RoundPixel((a / (top - a) + 1) * PlotHeight) : PlotHeight - 20;
    LeftMargin = 75;
    if (b.kind == 'T') {
      XTick = std::max(RoundPixel((PlotWidth - 75) / 100.0), 15);
      Ticks = RoundPixel(static_cast<double>(PlotWidth - 75) / XTick);
      // A plot area too narrow for a single tick still gets one, beyond the
      // window's edge, so that the time scale stays defined.
      if (Ticks < 1) Ticks = 1;
      TimePerTick = Ticks >= b.max1 ? 1 : std::max(1, RoundPixel(b.max1 / Ticks));
    } else {
      XTick = PlotWidth / 12;
      Ticks = 10;
    }
    XAxisLeft = LeftMargin;
    XAxisRight = Ticks * XTick + LeftMargin;
    YTick = PlotHeight / 12;
    // The y ticks below the x axis.
    int m = 0;
    if (a < 0) {
      m = RoundPixel(-a / (top - a) * 10);
      if (m == 0) m = 1;
      m = std::clamp(m, -1000, 1000);
    }
    YAxisBottom = m * YTick + XAxisY;
    YAxisTop = XAxisY - (10 - m) * YTick;
  }

  // The vertical grid line of x tick i (0 to Ticks), and the top centre of
  // its label.
  std::int32_t gridX(int i) const { return XAxisLeft + i * XTick; }
  std::int32_t xLabelX(int i) const { return LeftMargin + i * XTick; }
  std::int32_t xLabelY() const { return YAxisBottom + 40; }
  // The horizontal grid line of y tick k (0 to 10), and its label: centred
  // at yLabelX, its top 3 pixels above the line.
  std::int32_t gridY(int k) const { return YAxisBottom - k * YTick; }
  std::int32_t yLabelX() const { return LeftMargin - 54; }
  static constexpr std::int32_t YLabelOffset = -3;
  // The legend: its lines start at x 25, the first below the plot area, each
  // a line height below the one before; a line ends once its characters
  // (as wide as "T" each) are wider than legendWidth().
  static constexpr std::int32_t LegendLeft = 25;
  static constexpr std::int32_t LegendLineHeight = 20;
  std::int32_t legendTop() const { return PlotHeight + 50; }
  std::int32_t legendWidth() const { return PlotWidth - 25; }
  // A time plot's clock, at the end of the x axis.
  std::int32_t timeLabelX() const { return XAxisRight; }
  static constexpr std::int32_t TimeLabelY = 10;
  // The caption, at the top left.
  static constexpr std::int32_t CaptionX = 1, CaptionY = 1;
};

}  // namespace tarven
