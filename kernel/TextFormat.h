#pragma once
// Field-by-field text output: every line the run time writes is built from
// integers and reals right-aligned in fixed widths. A value wider than its
// field is written whole, never cut.

#include <cstddef>
#include <string>

namespace tarven {

// Integer right-aligned in `width` characters (0: no leading blanks).
std::string FormatInt(long long value, int width = 0);

// Real in fixed-point notation with `decimals` digits after the point
// (no point when 0), right-aligned in `width` characters.
std::string FormatFixed(double value, int width, int decimals);

// The first n characters of a UTF-8 text (characters, not bytes).
std::string FirstChars(const std::string& text, std::size_t n);

// Right-aligns `text` in `width` characters.
std::string PadLeft(const std::string& text, int width);

}  // namespace tarven
