// The program's invariant checks: on in the builds made to find faults,
// where a broken one names itself and aborts; compiled but not evaluated
// elsewhere.
#include <gtest/gtest.h>

#include "base/Assert.h"

namespace {

TEST(AssertTest, ABrokenInvariantNamesItselfWhereChecksAreOn) {
  int evaluated = 0;
  auto holds = [&] {
    ++evaluated;
    return true;
  };
  TARVEN_ASSERT(holds(), "a check that holds");
#if TARVEN_ASSERTIONS_ON
  EXPECT_EQ(evaluated, 1);
  EXPECT_DEATH(TARVEN_ASSERT(1 + 1 == 3, "arithmetic holds"),
               "internal error at .*AssertTest.cpp:[0-9]+: arithmetic holds \\(1 \\+ 1 == 3 does "
               "not hold\\)");
#else
  EXPECT_EQ(evaluated, 0);
  TARVEN_ASSERT(1 + 1 == 3, "never evaluated in a release build");
#endif
}

}  // namespace
