/*
 * Reports a failed TARVEN_ASSERT check on stderr, naming the invariant, its file and line, then
 * aborts.
 */
#include "base/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace tarven {

void AssertionFailed(const char* condition, const char* invariant, const char* file, int line) {
  std::fprintf(stderr, "predprey: internal error at %s:%d: %s (%s does not hold)\n", file, line,
               invariant, condition);
  // abort rather than exit: no atexit handler runs, and the signal leaves the stack to the
  // debugger or sanitizer.
  std::abort();
}

}  // namespace tarven
