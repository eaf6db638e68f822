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
#include <string_view>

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

// The one rule for a decimal number that std::from_chars finds out of range
// (typed at a prompt or read from a data file): a magnitude too small for a
// double is a number, and it is zero with the token's sign (what an IEEE
// rounding gives; 4.9e-324 is already the smallest subnormal); a magnitude
// too large is no number the program can hold. `token` is the text
// from_chars read. True, with `value` set, when the token underflows.
bool UnderflowsToZero(std::string_view token, double& value);

// Texts inside the program are UTF-8, and fields are counted in characters,
// not bytes: a character is a lead byte with the continuation bytes
// (10xxxxxx) after it. A stray continuation byte at the start of a text
// belongs to no character, so a cut never splits one.
constexpr bool IsUtf8Continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The number of characters of a UTF-8 text.
std::size_t CharCount(std::string_view text);

// The number of bytes of the first n characters of a UTF-8 text.
std::size_t FirstCharsSize(std::string_view text, std::size_t n);

// The first n characters of a UTF-8 text.
std::string FirstChars(std::string_view text, std::size_t n);

// Right-aligns `text` in `width` characters.
std::string PadLeft(const std::string& text, int width);

}  // namespace tarven
