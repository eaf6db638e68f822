#include "kernel/TextFormat.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace tarven {

namespace {

// `text` right-aligned in `width` characters, built in one allocation.
std::string padded(std::string_view text, int width) {
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  if (text.size() >= w) return std::string(text);
  std::string out(w, ' ');
  text.copy(out.data() + (w - text.size()), text.size());
  return out;
}

void toUpper(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// std::to_chars with a precision, into a buffer that grows when the text
// needs more room than the usual case (a fixed-point 1e300, a precision of
// hundreds of digits).
std::string toChars(double value, std::chars_format format, int precision) {
  char small[64];
  auto r = std::to_chars(small, small + sizeof small, value, format, precision);
  if (r.ec == std::errc()) return std::string(small, r.ptr);
  // The largest double has 309 digits before the point.
  std::string big(static_cast<std::size_t>(precision) + 330, '\0');
  r = std::to_chars(big.data(), big.data() + big.size(), value, format, precision);
  big.resize(static_cast<std::size_t>(r.ptr - big.data()));
  return big;
}

}  // namespace

std::string PadLeft(const std::string& text, int width) { return padded(text, width); }

std::string FirstChars(const std::string& s, std::size_t n) {
  std::size_t count = 0, i = 0;
  while (i < s.size()) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == n) break;
      ++count;
    }
    ++i;
  }
  return s.substr(0, i);
}

std::string FormatInt(long long value, int width) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return padded(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), width);
}

std::string FormatFixed(double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (std::isnan(value)) return padded("NaN", width);
  if (std::isinf(value)) return padded(value > 0 ? "+Inf" : "-Inf", width);
  char small[48];
  auto r = std::to_chars(small, small + sizeof small, value, std::chars_format::fixed, decimals);
  if (r.ec == std::errc())
    return padded(std::string_view(small, static_cast<std::size_t>(r.ptr - small)), width);
  return padded(toChars(value, std::chars_format::fixed, decimals), width);
}

std::string FormatGeneral(double value, int precision, bool upper) {
  // printf reads a precision of 0 as 1, and so does to_chars; a negative one
  // means printf's default of 6.
  std::string s = toChars(value, std::chars_format::general, precision < 0 ? 6 : precision);
  if (upper) toUpper(s);
  return s;
}

std::string FormatScientific(double value, int precision, bool upper) {
  std::string s = toChars(value, std::chars_format::scientific, precision < 0 ? 6 : precision);
  if (upper) toUpper(s);
  return s;
}

char* WriteRoundTrip(char* out, double value) {
  return std::to_chars(out, out + MaxShortestText, value, std::chars_format::general, 17).ptr;
}

}  // namespace tarven
