#include "graphics/ScaleMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace tarven;

namespace {

// The pixel arithmetic on the record's fields as the plotter has always done
// it: every picture made so far was drawn by it, so the map must agree with
// it on every value, bit for bit.
std::int32_t FieldsY(const TDatosGrafico& g, int k, double v) {
  return RoundPixel(g.Layout.YAxisBottom -
                    (v - g.VarMin[k]) * 10 * g.Layout.YTick / (g.VarMax[k] - g.VarMin[k]));
}

std::int32_t FieldsX(const TDatosGrafico& g, double u) {
  if (g.Kind == 'T')
    return RoundPixel(u / std::max(1, g.Layout.TimePerTick) * g.Layout.XTick) + g.Layout.LeftMargin;
  return RoundPixel((u - g.VarMin[1]) * 10 * g.Layout.XTick / (g.VarMax[1] - g.VarMin[1]) +
                    g.Layout.LeftMargin);
}

struct Layout {
  char kind;
  std::int32_t xTick, yTick, bottom, timePerTick;
  double min1, max1, min2, max2;
};

TEST(ScaleMapTest, LandsOnThePixelsOfTheRecordsArithmetic) {
  constexpr double Inf = std::numeric_limits<double>::infinity();
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  const Layout layouts[] = {
      {'T', 15, 20, 249, 37, 0, 700, 0, 5000},            // the model's time plot
      {'X', 29, 20, 249, 0, 0, 4000, 0, 4000},            // the model's phase plot
      {'T', 15, 20, 249, 0, 0, 0.5, -1e-300, 1e-300},     // no time per tick, a tiny range
      {'T', 13, 7, -3, -5, 0, 10, 5, 5},                  // a range of no width
      {'X', 33, 17, 181, 1, 0.1, 0.3, -2.5e-7, 3e-7},     // ranges that are no binary fractions
      {'X', 7, 3, 1000, 1, 1e300, -1e300, -1e308, 1e308}  // widths beyond the largest double
  };
  const std::vector<double> edges = {0,     -0.0,  0.5, -0.5, 1.5, 2.5, 1e-320, 1e15,
                                     -1e15, 1e308, Inf, -Inf, NaN, 700, 4000,   5000};
  // The values whose exact pixel is a half, and their neighbours a few
  // units in the last place away: there any other order of the operations,
  // or factors folded together (10 * tick, the reciprocal of a width), round
  // to the other pixel.
  auto halves = [](double from, double perPixel, std::vector<double>& values) {
    for (int pixel = -40; pixel < 420; ++pixel) {
      double v = from + (pixel + 0.5) * perPixel, up = v, down = v;
      values.push_back(v);
      for (int ulp = 0; ulp < 3; ++ulp) {
        values.push_back(up = std::nextafter(up, Inf));
        values.push_back(down = std::nextafter(down, -Inf));
      }
    }
  };

  for (const Layout& l : layouts) {
    TDatosGrafico g;
    g.Kind = l.kind;
    g.Layout.XTick = l.xTick;
    g.Layout.YTick = l.yTick;
    g.Layout.YAxisBottom = l.bottom;
    g.Layout.TimePerTick = l.timePerTick;
    g.Layout.LeftMargin = 75;
    g.VarMin[1] = l.min1;
    g.VarMax[1] = l.max1;
    for (int k = 2; k <= MaxGraphVars; ++k) {
      g.VarMin[k] = l.min2 * k;
      g.VarMax[k] = l.max2 * k;
    }
    const ScaleMap map(g);
    std::vector<double> xs = edges;
    if (l.kind == 'T')
      halves(-75.0 * std::max(1, l.timePerTick) / l.xTick,
             static_cast<double>(std::max(1, l.timePerTick)) / l.xTick, xs);
    else
      halves(l.min1 - 75 * (l.max1 - l.min1) / (10 * l.xTick), (l.max1 - l.min1) / (10 * l.xTick),
             xs);
    for (double u : xs) {
      ASSERT_EQ(map.x(u), FieldsX(g, u)) << l.kind << " x of " << u;
      ASSERT_EQ(ScaleMap::x(g, u), FieldsX(g, u)) << l.kind << " x of " << u;
    }
    for (int k : {2, 3, MaxGraphVars}) {
      const double width = g.VarMax[k] - g.VarMin[k];
      std::vector<double> ys = edges;
      halves(g.VarMin[k] + l.bottom * width / (10 * l.yTick), -width / (10 * l.yTick), ys);
      for (double v : ys) {
        ASSERT_EQ(map.y(k, v), FieldsY(g, k, v)) << "y" << k << " of " << v;
        ASSERT_EQ(ScaleMap::y(g, k, v), FieldsY(g, k, v)) << "y" << k << " of " << v;
      }
    }
  }
}

}  // namespace
