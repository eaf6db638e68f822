// The integrator allocates nothing per step: counted with a replaced global
// operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/ProcessState.h"
#include "kernel/Integrator.h"
#include "kernel/SimState.h"
#include "model/PredPrey.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Every form of new and delete is replaced, so that none of them pairs with
// an allocator of another kind (the sanitizers' own new would otherwise meet
// this free, say when the library takes a temporary buffer with nothrow new).
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace tarven;

TEST(IntegratorAllocation, StepsAndTheDriverAllocateNothing) {
  ResetProcessState();
  InstallPredPreyModel();
  SetPredPreyParameters();
  Y[1] = 1000.0;
  Y[2] = 750.0;
  IntegratedTo = 0.0;
  std::function<void()> perStep = [] {};
  long before = allocations.load();
  for (int i = 1; i <= 1000; ++i) {
    TIME = i * 0.125;
    ContinuousNodeDriver(1, 2, perStep);
  }
  EXPECT_EQ(allocations.load() - before, 0);
  ResetProcessState();
}
