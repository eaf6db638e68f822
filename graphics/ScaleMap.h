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
  // Variables 1 to `last` (all when not given; the others are left out of a
  // map for a loop that draws no more).
  explicit ScaleMap(const TDatosGrafico& g, int last = MaxGraphVars)
      : timePlot_(g.Kind == 'T'),
        left_(g.Layout.LeftMargin),
        leftPixels_(g.Layout.LeftMargin),
        xTick_(g.Layout.XTick),
        timePerTick_(std::max(1, g.Layout.TimePerTick)),
        bottom_(g.Layout.YAxisBottom),
        yTick_(g.Layout.YTick) {
    for (int k = 1; k <= std::clamp(last, 1, MaxGraphVars); ++k) {
      min_[k] = g.VarMin[k];
      width_[k] = g.VarMax[k] - g.VarMin[k];
    }
  }

  // The pixel column of x value u: the clock on a time plot, variable 1 on
  // an x-y plot.
  std::int32_t x(double u) const {
    if (timePlot_) return RoundPixel(u / timePerTick_ * xTick_) + left_;
    return RoundPixel((u - min_[1]) * 10 * xTick_ / width_[1] + leftPixels_);
  }
  // The pixel row of value v of variable k (2 to 15).
  std::int32_t y(int k, double v) const {
    return RoundPixel(bottom_ - (v - min_[k]) * 10 * yTick_ / width_[k]);
  }

 private:
  bool timePlot_ = false;
  std::int32_t left_ = 0;
  double leftPixels_ = 0, xTick_ = 0, timePerTick_ = 1, bottom_ = 0, yTick_ = 0;
  // Set for the variables the map was made for, the rest left as they are:
  // made at every incremental step, it writes no more than it needs.
  std::array<double, MaxGraphVars + 1> min_, width_;
};

}  // namespace tarven
