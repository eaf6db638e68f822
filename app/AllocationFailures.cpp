// What happens when an allocation fails anywhere in the process.
//
// The program's own allocations report a failure (std::bad_alloc) and the
// run ends as "Out of memory at time T", or goes on where that is the rule
// (a graph keeps the points it has). The libraries underneath (the window
// system's text layout, fonts, images) mostly do not survive a null
// pointer: they crash. So every allocation of the process passes through
// here, to the C library's own allocator; one that fails once the run has
// begun is given a part of the room kept aside (base/MemoryReserve) and
// tried again, and the run is asked to end at its next point of message
// processing. When no room is left, the program ends at once, its files
// made whole, with the same message.
//
// Threads are the same: a library that cannot start its helper thread (a
// thread's stack is a mapping of its own) may wait for it for ever. A
// thread that cannot be had takes the room kept aside too, and when none
// is left the program ends (before the run: it cannot start). Helper
// threads get stacks of StackOfAThread unless their library asks for more,
// so that they fit into that room.
//
// Linked into the program only (not into the tests), and not under the
// sanitizers, which bring allocators of their own.

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "app/Session.h"
#include "base/MemoryReserve.h"
#include "interaction/MessagePump.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define TARVEN_OWN_ALLOCATOR_HOOKS 0
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TARVEN_OWN_ALLOCATOR_HOOKS 0
#endif
#ifndef TARVEN_OWN_ALLOCATOR_HOOKS
#define TARVEN_OWN_ALLOCATOR_HOOKS 1
#endif

[[noreturn]] void EndProcessForLackOfMemory() noexcept;

// The stack a helper thread of a library gets unless it asks for another.
constexpr std::size_t StackOfAThread = 256 * 1024;

// Called before the libraries initialise themselves.
void SmallThreadStacks() noexcept;

#if TARVEN_OWN_ALLOCATOR_HOOKS

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace {

// Set while the program ends for lack of memory: what it still asks for on
// the way out is refused plainly instead of ending it twice.
bool ending = false;

template <class Retry>
void* afterFailure(Retry retry) noexcept {
  using namespace tarven;
  // Start-up (the libraries may fail there, and are guarded against
  // crashing), a caller that handles the failure, or the way out.
  if (!MemoryReserveKept() || AllocationFailureHandledHere > 0 || ending) return nullptr;
  while (ReleaseMemoryReservePart()) {
    RequestEndForLackOfMemory();
    if (void* p = retry()) return p;
  }
  ending = true;
  EndProcessForLackOfMemory();
}

}  // namespace

extern "C" {

void* malloc(std::size_t n) {
  void* p = __libc_malloc(n);
  if (p || n == 0) return p;
  return afterFailure([n] { return __libc_malloc(n); });
}

void* calloc(std::size_t count, std::size_t size) {
  void* p = __libc_calloc(count, size);
  if (p || count == 0 || size == 0 || size > SIZE_MAX / count) return p;
  return afterFailure([count, size] { return __libc_calloc(count, size); });
}

void* realloc(void* old, std::size_t n) {
  void* p = __libc_realloc(old, n);
  if (p || n == 0) return p;
  return afterFailure([old, n] { return __libc_realloc(old, n); });
}

void* memalign(std::size_t alignment, std::size_t n) {
  void* p = __libc_memalign(alignment, n);
  if (p || n == 0 || errno == EINVAL) return p;
  return afterFailure([alignment, n] { return __libc_memalign(alignment, n); });
}

void* aligned_alloc(std::size_t alignment, std::size_t n) { return memalign(alignment, n); }

int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = memalign(alignment, n);
  if (!p && n != 0) return ENOMEM;
  *out = p;
  return 0;
}

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                   void* arg) {
  static const auto create = reinterpret_cast<CreateThread>(dlsym(RTLD_NEXT, "pthread_create"));
  if (!create) return EAGAIN;
  int result = create(thread, attr, start, arg);
  if (result != EAGAIN && result != ENOMEM) return result;
  using namespace tarven;
  if (!MemoryReserveKept())
    CannotStartForLackOfMemory("a library could not start a thread of its own");
  while (ReleaseMemoryReservePart()) {
    RequestEndForLackOfMemory();
    result = create(thread, attr, start, arg);
    if (result != EAGAIN && result != ENOMEM) return result;
  }
  if (ending) return result;
  ending = true;
  EndProcessForLackOfMemory();
}

}  // extern "C"

void SmallThreadStacks() noexcept {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return;
  if (pthread_attr_setstacksize(&attr, StackOfAThread) == 0) pthread_setattr_default_np(&attr);
  pthread_attr_destroy(&attr);
}

#else

void SmallThreadStacks() noexcept {}

#endif
