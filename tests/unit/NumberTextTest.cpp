// Numbers as text, the same bytes whatever the process locale: the
// formatting functions must give exactly printf's text in the "C" locale.

#include <gtest/gtest.h>

#include <locale.h>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/TextFormat.h"
#include "support/TestSupport.h"

using namespace tarven;

namespace {

// printf in the "C" locale of this thread, whatever the process locale is.
class CPrintf {
 public:
  CPrintf() : c_(newlocale(LC_ALL_MASK, "C", nullptr)), previous_(uselocale(c_)) {}
  ~CPrintf() {
    uselocale(previous_);
    freelocale(c_);
  }
  template <class... Args>
  std::string operator()(const char* format, Args... args) const {
    char small[128];
    const int n = std::snprintf(small, sizeof small, format, args...);
    if (n < static_cast<int>(sizeof small)) return std::string(small, static_cast<std::size_t>(n));
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), format, args...);
    big.resize(static_cast<std::size_t>(n));
    return big;
  }

 private:
  locale_t c_;
  locale_t previous_;
};

std::vector<double> sampleValues() {
  constexpr double inf = std::numeric_limits<double>::infinity();
  std::vector<double> v = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           0.1,
                           0.125,
                           0.375,
                           2.675,
                           650.0,
                           650.125,
                           1.0 / 3.0,
                           -2.0 / 3.0,
                           1e-5,
                           1e-4,
                           9.9999999999999995e-5,
                           99999.5,
                           999999.5,
                           1e15,
                           1e16,
                           1e17,
                           4503599627370495.5,  // the last half below 2^52
                           4503599627370496.0,
                           4503599627370497.0,
                           9007199254740991.0,  // the last whole number below 2^53
                           9007199254740992.0,
                           9007199254740993.0,
                           123456789012345678.0,
                           99999999999999999.0,
                           0.99999999999999989,
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::epsilon(),
                           inf,
                           -inf,
                           std::nan(""),
                           -std::nan("")};
  // Whole numbers and halves around the places where rounding carries.
  for (int e = 0; e <= 18; ++e) {
    const double p = std::pow(10.0, e);
    for (double d : {p, p - 1, p + 1, p - 0.5, p + 0.5, -p, p * 1.5}) v.push_back(d);
  }
  // Every power of ten of the range and both its neighbours: the exponents'
  // widths, the switch between fixed and exponent forms, the subnormals.
  for (int e = -323; e <= 308; ++e) {
    const std::string text = "1e" + std::to_string(e);
    double p = 0;
    std::from_chars(text.data(), text.data() + text.size(), p);
    v.push_back(p);
    v.push_back(std::nextafter(p, 0.0));
    v.push_back(std::nextafter(p, inf));
  }
  // Ties and near-ties of two and three decimals, as the clock and the trace
  // show them.
  for (int k = 0; k < 2000; ++k) {
    v.push_back(k / 8.0);
    v.push_back((k + 0.5) / 100.0);
    v.push_back((k + 0.5) / 1000.0);
  }
  std::mt19937_64 random(20240611);
  // Any bit pattern (NaNs included), and values of the model's sizes.
  for (int k = 0; k < 8000; ++k) {
    const std::uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    v.push_back(d);
  }
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-8, 8);
  for (int k = 0; k < 8000; ++k)
    v.push_back((k % 2 ? -1 : 1) * mantissa(random) * std::pow(10.0, exponent(random)));
  return v;
}

// The writers give printf's text, byte for byte, while the process locale
// would make printf itself write commas.
TEST(NumberText, SameTextAsPrintfInTheCLocaleWhateverTheProcessLocale) {
  const std::vector<double> values = sampleValues();
  tarven::testing::ScopedGermanLocale german;
  if (german.active()) {
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5") << "the German locale should write a comma";
  }
  CPrintf c;
  std::size_t mismatches = 0;
  auto check = [&](const std::string& ours, const std::string& reference, const char* what,
                   double value) {
    if (ours == reference) return;
    if (++mismatches <= 20)
      ADD_FAILURE() << what << " of " << c("%a", value) << ": \"" << ours << "\", printf \""
                    << reference << "\"";
  };
  for (double v : values) {
    for (int d : {0, 1, 2, 3, 5, 9, 10, 17, 40})
      if (std::isfinite(v)) check(FormatFixed(v, 0, d), c("%.*f", d, v), "%.*f", v);
    check(FormatFixed(v, 16, 2), std::isfinite(v) ? c("%16.2f", v) : FormatFixed(v, 16, 2),
          "%16.2f", v);
    check(FormatGeneral(v, 17), c("%.17g", v), "%.17g", v);
    check(FormatGeneral(v, 12, true), c("%.12G", v), "%.12G", v);
    check(FormatGeneral(v, 6), c("%g", v), "%g", v);
    check(FormatGeneral(v, 0), c("%.0g", v), "%.0g", v);
    check(FormatScientific(v, 14, true), c("%.14E", v), "%.14E", v);
    check(PadLeft(FormatScientific(v, 15, true), 23), c("%23.15E", v), "%23.15E", v);
    char line[MaxShortestText];
    check(std::string(line, WriteRoundTrip(line, v)), c("%.17g", v), "WriteRoundTrip", v);
  }
  EXPECT_EQ(mismatches, 0u) << "of " << values.size() << " values";
}

TEST(NumberText, KnownAnswers) {
  EXPECT_EQ(FormatFixed(650.0, 16, 2), "          650.00");
  EXPECT_EQ(FormatFixed(0.125, 0, 2), "0.12");  // the binary value is the tie: to even
  EXPECT_EQ(FormatFixed(2.675, 0, 2), "2.67");  // just below the tie in binary
  EXPECT_EQ(FormatFixed(-0.0, 7, 1), "   -0.0");
  EXPECT_EQ(FormatFixed(-0.004, 0, 2), "-0.00");
  EXPECT_EQ(FormatFixed(123456789.0, 3, 0), "123456789");
  EXPECT_EQ(FormatFixed(4503599627370495.5, 0, 0), "4503599627370496");  // tie: to even
  EXPECT_EQ(FormatFixed(9007199254740991.0, 0, 2),
            "9007199254740991.00");  // wider than its field: whole
  EXPECT_EQ(FormatFixed(1e300, 0, 2).size(), 304u);
  EXPECT_EQ(FormatFixed(std::nan(""), 6, 1), "   NaN");
  EXPECT_EQ(FormatFixed(-HUGE_VAL, 0, 1), "-Inf");
  EXPECT_EQ(FormatInt(-42, 6), "   -42");
  EXPECT_EQ(FormatInt(std::numeric_limits<long long>::min()), "-9223372036854775808");

  EXPECT_EQ(FormatGeneral(0.1, 17), "0.10000000000000001");
  EXPECT_EQ(FormatGeneral(1.0 / 3.0, 17), "0.33333333333333331");
  EXPECT_EQ(FormatGeneral(650.125, 17), "650.125");
  EXPECT_EQ(FormatGeneral(1e17, 17), "1e+17");
  EXPECT_EQ(FormatGeneral(123456789012345678.0, 17), "1.2345678901234568e+17");
  EXPECT_EQ(FormatGeneral(9007199254740993.0, 17), "9007199254740992");
  EXPECT_EQ(FormatGeneral(1e-5, 17), "1.0000000000000001e-05");
  EXPECT_EQ(FormatGeneral(0.0001, 17), "0.0001");
  EXPECT_EQ(FormatGeneral(5e-324, 17), "4.9406564584124654e-324");
  EXPECT_EQ(FormatGeneral(-0.0, 17), "-0");
  EXPECT_EQ(FormatGeneral(std::numeric_limits<double>::max(), 17), "1.7976931348623157e+308");
  EXPECT_EQ(FormatGeneral(1e6, 6), "1e+06");
  EXPECT_EQ(FormatGeneral(123456.5, 6), "123456");
  EXPECT_EQ(FormatGeneral(1234567890123.0, 12, true), "1.23456789012E+12");
  EXPECT_EQ(FormatGeneral(1e-5, 12, true), "1E-05");
  EXPECT_EQ(FormatGeneral(HUGE_VAL, 12, true), "INF");
  EXPECT_EQ(FormatScientific(1000.0, 14, true), "1.00000000000000E+03");
  EXPECT_EQ(FormatScientific(-0.0, 15, true), "-0.000000000000000E+00");
}

}  // namespace
