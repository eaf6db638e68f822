#pragma once
// Checks of the program's own invariants (the clock never goes back, an
// index lies in its table), made in the builds that are made to find faults:
// Debug (NDEBUG not defined) and the sanitizer and fuzz builds (the build
// defines TARVEN_ASSERTIONS). Release and RelWithDebInfo leave them out, so
// neither the numbers nor the speed of the program depend on them.
//
// A failed check is a fault of the program, never of the user's input: it
// names the invariant and where it was broken, and aborts, so that the
// sanitizer or the debugger shows the stack.

#if !defined(NDEBUG) || defined(TARVEN_ASSERTIONS)
#define TARVEN_ASSERTIONS_ON 1
#define TARVEN_ASSERT(condition, invariant) \
  ((condition) ? void(0) : ::tarven::AssertionFailed(#condition, invariant, __FILE__, __LINE__))
#else
#define TARVEN_ASSERTIONS_ON 0
// Not evaluated, but still compiled, so that it cannot rot.
#define TARVEN_ASSERT(condition, invariant) ((void)sizeof((condition) ? 1 : 0))
#endif

namespace tarven {

[[noreturn]] void AssertionFailed(const char* condition, const char* invariant, const char* file,
                                  int line);

}  // namespace tarven
