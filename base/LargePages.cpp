#include "base/LargePages.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tarven {

namespace {

constexpr std::size_t LargePage = std::size_t{2} << 20;
// The room the heap is given at once, in address space only: what a batch
// run or a short session draws and keeps, in large pages.
constexpr std::size_t HeapRoom = std::size_t{16} << 20;

// Kept for the life of the process (volatile, so that the compiler keeps
// the allocation nobody reads).
void* volatile skippedStretch = nullptr;

// Reads a small file of the system whole (false if it cannot).
bool readSmall(const char* path, char* out, std::size_t size) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t got = 0;
  while (got + 1 < size) {
    const ssize_t n = ::read(fd, out + got, size - 1 - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out[got] = '\0';
  return got > 0;
}

}  // namespace

void PutHeapOnLargePages() noexcept {
  char mode[128];
  if (!readSmall("/sys/kernel/mm/transparent_hugepage/enabled", mode, sizeof mode) ||
      std::strstr(mode, "[never]"))
    return;
  // Large blocks (the pictures) from the heap as well, which grows by a
  // whole room at a time and keeps what is freed at its top for what comes
  // next.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(HeapRoom));
  mallopt(M_TOP_PAD, static_cast<int>(HeapRoom));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * HeapRoom));
  // Grows the heap now by its room and gives it back: what is allocated
  // next begins where this began.
  const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  void* grow = std::malloc(LargePage);
  if (!grow) return;
  const auto next = reinterpret_cast<std::uintptr_t>(grow);
  std::free(grow);
  const auto top = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  // Only where the heap itself grew by the room (not where memory came
  // from elsewhere, as under a sanitizer's allocator or a full address
  // space).
  if (top < before + HeapRoom || next >= top) return;
  // The room's large-page-aligned part is marked, and the stretch below it
  // is taken by a block never used (address space only, never touched), so
  // that what the run allocates from here on begins on a large page.
  // Growing wrote the rest's header just past the block given back: that
  // page is already a small one, and a large page cannot hold it.
  const std::uintptr_t from = (next + LargePage + 64 + LargePage - 1) & ~(LargePage - 1);
  const std::uintptr_t to = top & ~(LargePage - 1);
  if (to <= from || ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0) return;
  // A block's header is the two words before it.
  constexpr std::size_t Header = 2 * sizeof(std::size_t);
  if (from - next > 2 * Header) skippedStretch = std::malloc(from - next - Header);
}

}  // namespace tarven
