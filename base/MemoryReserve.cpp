#include "base/MemoryReserve.h"

#include <sys/mman.h>

#include <atomic>

namespace tarven {

namespace {

// Mapped straight from the system, not through malloc: giving a part back
// returns its address space at once (a memory limit counts address space),
// and taking one changes nothing in how malloc lays out its heap.
struct Part {
  std::atomic<void*> at{nullptr};
  std::size_t bytes = 0;
};
Part parts[MemoryReserveParts];
bool kept = false;

void giveBack(Part& part) noexcept {
  if (void* at = part.at.exchange(nullptr)) ::munmap(at, part.bytes);
}

}  // namespace

void KeepMemoryReserve(std::size_t bytes) noexcept {
  if (kept) return;
  kept = true;
  const std::size_t each = bytes / MemoryReserveParts;
  for (Part& part : parts) {
    void* at = ::mmap(nullptr, each, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) continue;
    part.bytes = each;
    part.at.store(at);
  }
}

bool ReleaseMemoryReservePart() noexcept {
  for (Part& part : parts) {
    if (part.at.load() != nullptr) {
      giveBack(part);
      return true;
    }
  }
  return false;
}

void ReleaseMemoryReserve() noexcept {
  for (Part& part : parts) giveBack(part);
}

bool MemoryReserveKept() noexcept { return kept; }

}  // namespace tarven
