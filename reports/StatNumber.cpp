#include "reports/StatNumber.h"

#include <cmath>

#include "base/TextFormat.h"
#include "reports/ReportOutput.h"

namespace tarven {

namespace {

// Three significant digits of a mantissa scaled to 100..1000, rounded half to
// even. 1000 does not fit in three digits and is written as 999.
long mantissaDigits(double scaled) {
  long d = std::lrint(std::nearbyint(scaled));
  return d >= 1000 ? 999 : d;
}

}  // namespace

std::string FormatStatNumber(double x) {
  const std::string sign = x < 0 ? "-" : " ";
  const double a = std::fabs(x);

  // The decade count below never ends for an infinity, and a NaN matches none
  // of the ranges: both get a word in the usual field.
  if (std::isnan(a)) return sign + PadLeft("NaN", 7);
  if (std::isinf(a)) return sign + PadLeft("Inf", 7);

  if (a == 0) return sign + FormatFixed(a, 7, 1);

  if (a < 0.01) {
    double copy = a;
    int p = 0;
    while (copy < 1) {
      copy = copy * 10;
      ++p;
    }
    return sign + "." + FormatInt(mantissaDigits(copy * 100), 3) + "-" + FormatInt(p - 1, 2);
  }

  if (a < 1) return sign + FormatFixed(a, 7, 5);

  double copy = a;
  int q = 0;
  while (copy > 1) {
    copy = copy / 10;
    ++q;
  }
  if (q < 1) q = 1;
  if (q <= 5) return sign + FormatFixed(a, 7, 6 - q);
  return sign + "." + FormatInt(mantissaDigits(copy * 1000), 3) + "+" + FormatInt(q, 2);
}

void WriteStatNumber(double x) { WriteField(FormatStatNumber(x)); }

}  // namespace tarven
