#pragma once
// The pixel arithmetic of a graph: where a value lands in its window.

#include <algorithm>
#include <array>
#include <cstdint>

#include "graphics/GraphRecord.h"

namespace tarven {

// A graph's scale as one value: the axes' pixels and tick sizes of its
// layout, and each variable's lowest value and range width, taken from the
// record once and then used for every point of a loop, instead of six fields
// of the record read (and three of them converted to floating point) for
// each point.
//
// The pixels are exactly those of the arithmetic on the record's fields: the
// same operations on the same values in the same order (the factors are not
// folded together, which would round differently). A map holds the scale of
// the moment it was made: after a full redraw (a new layout) or a caller's
// change of a range, a new one is made.
class ScaleMap {
 public:
  explicit ScaleMap(const TDatosGrafico& g)
      : timePlot_(g.Kind == 'T'),
        left_(g.Layout.LeftMargin),
        leftPixels_(g.Layout.LeftMargin),
        xTick_(g.Layout.XTick),
        timePerTick_(std::max(1, g.Layout.TimePerTick)),
        bottom_(g.Layout.YAxisBottom),
        yTick_(g.Layout.YTick) {
    for (int k = 1; k <= MaxGraphVars; ++k) {
      min_[k] = g.VarMin[k];
      width_[k] = g.VarMax[k] - g.VarMin[k];
    }
  }

  // The pixel column of x value u: the clock on a time plot, variable 1 on
  // an x-y plot.
  std::int32_t x(double u) const {
    if (timePlot_) return timeColumn(u, timePerTick_, xTick_, left_);
    return valueColumn(u, min_[1], xTick_, width_[1], leftPixels_);
  }
  // The pixel row of value v of variable k (2 to 15).
  std::int32_t y(int k, double v) const { return row(v, bottom_, min_[k], yTick_, width_[k]); }

  // The same for a single point, straight from the record's fields: for a
  // step that draws one point, whose caller may have changed a range since
  // the step before, a map would be made for nothing but that point.
  static std::int32_t x(const TDatosGrafico& g, double u) {
    const GraphLayout& l = g.Layout;
    if (g.Kind == 'T') return timeColumn(u, std::max(1, l.TimePerTick), l.XTick, l.LeftMargin);
    return valueColumn(u, g.VarMin[1], l.XTick, g.VarMax[1] - g.VarMin[1], l.LeftMargin);
  }
  static std::int32_t y(const TDatosGrafico& g, int k, double v) {
    const GraphLayout& l = g.Layout;
    return row(v, l.YAxisBottom, g.VarMin[k], l.YTick, g.VarMax[k] - g.VarMin[k]);
  }

 private:
  // The arithmetic, written once; integers given as doubles convert exactly.
  static std::int32_t timeColumn(double u, double timePerTick, double xTick, std::int32_t left) {
    return RoundPixel(u / timePerTick * xTick) + left;
  }
  static std::int32_t valueColumn(double u, double min, double xTick, double width, double left) {
    return RoundPixel((u - min) * 10 * xTick / width + left);
  }
  static std::int32_t row(double v, double bottom, double min, double yTick, double width) {
    return RoundPixel(bottom - (v - min) * 10 * yTick / width);
  }

  bool timePlot_ = false;
  std::int32_t left_ = 0;
  double leftPixels_ = 0, xTick_ = 0, timePerTick_ = 1, bottom_ = 0, yTick_ = 0;
  std::array<double, MaxGraphVars + 1> min_{}, width_{};
};

}  // namespace tarven
