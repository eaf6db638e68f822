#include "graphics/GraphRecord.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "base/MemoryReserve.h"

namespace tarven {

namespace {
// Thinning keeps the first point and the latest one: it needs room for more.
constexpr std::size_t MinCap = 4;
}  // namespace

StoredPoints::StoredPoints(int valuesPerPoint, std::size_t expectedPoints, std::size_t cap)
    : width_(std::max(1, valuesPerPoint)),
      blockPoints_(std::max<std::size_t>(1, std::min(expectedPoints, std::max(cap, MinCap)))),
      cap_(std::max(cap, MinCap)) {}

std::unique_ptr<double[]> StoredPoints::block() const {
  const std::size_t values = blockPoints_ * static_cast<std::size_t>(width_);
  if (PointBlockHook && !PointBlockHook(values * sizeof(double))) throw std::bad_alloc();
  // Left uninitialised: its pages cost memory only once points are written.
  // A block that cannot be had is this class's to handle (push_back).
  const CallerHandlesAllocationFailure handled;
  std::unique_ptr<double[]> points(new double[values]);
  // A data file's millions of points: large pages, one fault for 2 MB
  // instead of one for each 4 KB.
  if (const std::size_t bytes = values * sizeof(double); bytes >= (std::size_t{8} << 20)) {
    constexpr std::uintptr_t Page = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(points.get());
    const std::uintptr_t from = (start + Page - 1) & ~(Page - 1);
    const std::uintptr_t to = (start + bytes) & ~(Page - 1);
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  }
  return points;
}

void StoredPoints::push_back(const double* values) {
  // Almost every point: kept for good, below the cap, with room left in the
  // block being filled. A copy of fixed width at the next place, without
  // working out where that is.
  if (next_ != blockEnd_ && size_ < cap_) {
    if (width_ == 3) {
      next_[0] = values[0];
      next_[1] = values[1];
      next_[2] = values[2];
    } else if (width_ == 2) {
      next_[0] = values[0];
      next_[1] = values[1];
    } else {
      std::copy(values, values + width_, next_);
    }
    next_ += width_;
    ++size_;
    return;
  }
  pushSlow(values);
}

void StoredPoints::findNext() {
  next_ = blockEnd_ = nullptr;
  if (stride_ != 1 || since_ != 0 || cap_ < MinCap) return;
  const std::size_t b = size_ / blockPoints_;
  if (b >= blocks_.size()) return;
  next_ = blocks_[b].get() + (size_ % blockPoints_) * static_cast<std::size_t>(width_);
  blockEnd_ = blocks_[b].get() + blockPoints_ * static_cast<std::size_t>(width_);
}

void StoredPoints::pushSlow(const double* values) {
  struct Next {
    StoredPoints& points;
    ~Next() { points.findNext(); }
  } next{*this};
  if (cap_ < MinCap) return;
  // A last point off the stride gives its place to the next one.
  const bool replace = since_ != 0;
  if (!replace && size_ == cap_) thin();
  if (!replace && size_ == blocks_.size() * blockPoints_) {
    try {
      std::unique_ptr<double[]> next;
      if (blocks_.empty()) {
        try {
          next = block();
        } catch (const std::bad_alloc&) {
          // All at once is too much; perhaps a block at a time will do.
          if (blockPoints_ <= DefaultBlockPoints) throw;
          blockPoints_ = DefaultBlockPoints;
          next = block();
        }
      } else {
        next = block();
      }
      blocks_.push_back(std::move(next));
    } catch (const std::bad_alloc&) {
      // From here on the points make do with the room they have.
      cap_ = size_;
      throw;
    }
  }
  std::copy(values, values + width_, at(replace ? size_ - 1 : size_));
  if (!replace) ++size_;
  since_ = (since_ + 1) % stride_;
}

void StoredPoints::thin() {
  // Called with the last point kept for good (since_ is 0): the points are
  // those plotted at multiples of the stride, and every second of them stays,
  // in place, the first included. The point coming next follows them.
  for (std::size_t p = 2; p < size_; p += 2) std::copy(at(p), at(p) + width_, at(p / 2));
  since_ = size_ % 2 == 0 ? stride_ : 0;  // the last point plotted did not stay
  size_ = (size_ + 1) / 2;
  stride_ *= 2;
}

}  // namespace tarven
