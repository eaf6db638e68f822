#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "reports/StatNumber.h"

namespace tarven {
namespace {

struct StatNumberCase {
  double x;
  const char* written;
};

// Every range of the field, its boundaries, and the cases where the field
// widens on purpose.
TEST(StatNumber, WritesEachRangeInItsForm) {
  const double inf = std::numeric_limits<double>::infinity();
  const StatNumberCase cases[] = {
      {0.0, "     0.0"},
      {-0.0, "     0.0"},
      {0.5, " 0.50000"},
      {-0.5, "-0.50000"},
      {0.01, " 0.01000"},
      {0.999999, " 1.00000"},
      {1.0, " 1.00000"},
      {2.5, " 2.50000"},
      {-7.25, "-7.25000"},
      {12.5, " 12.5000"},
      {123.456, " 123.456"},
      {1234.5678, " 1234.57"},
      {-54321.04, "-54321.0"},
      {123456.0, " .123+ 6"},
      {-987654321.0, "-.988+ 9"},
      {1.7e37, " .170+38"},
      // Powers of ten belong to the decade below and take nine characters.
      {10.0, " 10.00000"},
      {100.0, " 100.0000"},
      {1e5, " 100000.0"},
      // Just below a decade, rounded up by the fixed format.
      {9.999999, " 10.00000"},
      {99999.99, " 100000.0"},
      // Three digits cannot hold 1000.
      {1e6, " .999+ 6"},
      {0.0099999999, " .999- 2"},
      // Small form.
      {0.005, " .500- 2"},
      {-0.005, "-.500- 2"},
      {1.5e-10, " .150- 9"},
      {0.001234, " .123- 2"},
      // Exponents of three digits widen the field.
      {2.5e150, " .250+151"},
      {3e-200, " .300-199"},
      {5e-324, " .494-323"},
      // The decade count would never end for an infinity.
      {inf, "     Inf"},
      {-inf, "-    Inf"},
      {std::nan(""), "     NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatStatNumber(c.x), c.written) << "x = " << c.x;
}

TEST(StatNumber, TheLargestFiniteValueEnds) {
  EXPECT_EQ(FormatStatNumber(std::numeric_limits<double>::max()), " .180+309");
  EXPECT_EQ(FormatStatNumber(-std::numeric_limits<double>::max()), "-.180+309");
}

}  // namespace
}  // namespace tarven
