#include "base/MemoryReserve.h"

#include <cstdlib>

namespace tarven {

namespace {
void* reserve = nullptr;
}  // namespace

void KeepMemoryReserve(std::size_t bytes) noexcept {
  if (!reserve) reserve = std::malloc(bytes);
}

void ReleaseMemoryReserve() noexcept {
  std::free(reserve);
  reserve = nullptr;
}

}  // namespace tarven
