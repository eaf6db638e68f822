#include "graphics/GraphRecord.h"

#include <algorithm>
#include <new>

namespace tarven {

StoredPoints::StoredPoints(int valuesPerPoint, std::size_t expectedPoints)
    : width_(std::max(1, valuesPerPoint)),
      blockPoints_(std::max<std::size_t>(1, expectedPoints)) {
  std::unique_ptr<double[]> first;
  try {
    first = block();
  } catch (const std::bad_alloc&) {
    // All at once is too much; perhaps a block at a time will do.
    if (blockPoints_ <= DefaultBlockPoints) throw;
    blockPoints_ = DefaultBlockPoints;
    first = block();
  }
  blocks_.push_back(std::move(first));
}

std::unique_ptr<double[]> StoredPoints::block() const {
  const std::size_t values = blockPoints_ * static_cast<std::size_t>(width_);
  if (PointBlockHook && !PointBlockHook(values * sizeof(double))) throw std::bad_alloc();
  // Left uninitialised: its pages cost memory only once points are written.
  return std::unique_ptr<double[]>(new double[values]);
}

void StoredPoints::push_back(const double* values) {
  if (size_ == blocks_.size() * blockPoints_) {
    std::unique_ptr<double[]> next = block();
    blocks_.push_back(std::move(next));
  }
  double* at = blocks_[size_ / blockPoints_].get() + (size_ % blockPoints_) * width_;
  std::copy(values, values + width_, at);
  ++size_;
}

}  // namespace tarven
