#pragma once
// The eight-character number field of the statistics report: a sign column,
// then fixed-point for moderate magnitudes and a three-digit mantissa with a
// decade exponent for very large and very small ones.

#include <string>

namespace tarven {

// The field for x: normally eight characters; wider only where a fixed
// format rounds up into the next decade or an exponent needs three digits.
std::string FormatStatNumber(double x);

// Writes FormatStatNumber(x) to the standard output file; does not end the line.
void WriteStatNumber(double x);

}  // namespace tarven
