#pragma once
// Field-by-field text output: every line the run time writes is built from
// integers and reals right-aligned in fixed widths. A value wider than its
// field is written whole, never cut.
//
// Numbers are written with std::to_chars, never with the C library's printf
// family: the process locale (which the window system sets from the
// environment) would otherwise turn the decimal point into a comma, and the
// program's files, pictures and prompts must be the same bytes everywhere.
// Each function below gives exactly the text of the printf conversion it
// names, as printf writes it in the "C" locale.

#include <cstddef>
#include <string>

namespace tarven {

// Integer right-aligned in `width` characters (0: no leading blanks).
std::string FormatInt(long long value, int width = 0);

// Real in fixed-point notation with `decimals` digits after the point
// (no point when 0), right-aligned in `width` characters: "%*.*f", except
// that a NaN or an infinity is written "NaN", "+Inf" or "-Inf".
std::string FormatFixed(double value, int width, int decimals);

// "%.*g" with `precision` significant digits ("%.*G" when `upper`).
std::string FormatGeneral(double value, int precision, bool upper = false);

// "%.*e" with `precision` digits after the point ("%.*E" when `upper`).
std::string FormatScientific(double value, int precision, bool upper = false);

// Room for any "%.17g" text: sign, 17 digits, point, "e-308".
constexpr std::size_t MaxShortestText = 32;
// Writes `value` as "%.17g" at `out` (which has MaxShortestText bytes of
// room) and returns the end of the text; no terminating NUL. The exact
// double back from its text, for files that are read again.
char* WriteRoundTrip(char* out, double value);

// The first n characters of a UTF-8 text (characters, not bytes).
std::string FirstChars(const std::string& text, std::size_t n);

// Right-aligns `text` in `width` characters.
std::string PadLeft(const std::string& text, int width);

}  // namespace tarven
