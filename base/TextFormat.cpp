#include "base/TextFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// Fixed-point text of the sizes the clock, the trace and the reports write
// (below 2^53, at most 9 decimals), without the general algorithm, which
// costs several times more. A double is m / 2^k exactly (m an integer of
// 53 bits), so its decimals are m's fraction times 10^decimals over 2^k,
// rounded to nearest with ties to the even digit: the exact value rounded
// as printf rounds it. Returns the end of the text, or nullptr when the
// value is not of those sizes.
char* writeFixedFast(char* out, double value, int decimals) {
  static constexpr std::uint64_t pow10[] = {1,      10,      100,      1000,      10000,
                                            100000, 1000000, 10000000, 100000000, 1000000000};
  if (decimals > 9) return nullptr;
  const double a = std::fabs(value);
  if (!(a < 0x1p53)) return nullptr;
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const auto biased = static_cast<int>(bits >> 52);
  const std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  // a = m / 2^k, k >= 0 below 2^53 (0: a whole number from 2^52 on).
  // Subnormals have no implicit bit.
  const std::uint64_t m = biased ? mantissa | (std::uint64_t{1} << 52) : mantissa;
  const int k = biased ? 1075 - biased : 1074;
  std::uint64_t whole = 0;
  unsigned __int128 fraction = m;  // over 2^k
  if (k < 64) {
    whole = m >> k;
    fraction = m & ((std::uint64_t{1} << k) - 1);
  }
  std::uint64_t digits = 0;
  // Beyond 2^-110 the scaled fraction (below 2^83) is under one half.
  if (k >= 1 && k <= 110) {
    const unsigned __int128 scaled = fraction * pow10[decimals];
    unsigned __int128 q = scaled >> k;
    const unsigned __int128 rest = scaled - (q << k);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (k - 1);
    const bool odd = decimals > 0 ? (q & 1) != 0 : (whole & 1) != 0;
    if (rest > half || (rest == half && odd)) ++q;
    digits = static_cast<std::uint64_t>(q);
    if (digits == pow10[decimals]) {
      digits = 0;
      ++whole;
    }
  }
  char* p = out;
  if (std::signbit(value)) *p++ = '-';
  p = std::to_chars(p, p + 20, whole).ptr;
  if (decimals > 0) {
    *p++ = '.';
    for (int i = decimals - 1; i >= 0; --i) {
      p[i] = static_cast<char>('0' + digits % 10);
      digits /= 10;
    }
    p += decimals;
  }
  return p;
}

}  // namespace

std::string PadLeft(const std::string& text, int width) { return padded(text, width); }

std::size_t CharCount(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += !IsUtf8Continuation(c);
  return count;
}

std::size_t FirstCharsSize(std::string_view text, std::size_t n) {
  std::size_t count = 0, i = 0;
  for (; i < text.size(); ++i) {
    if (!IsUtf8Continuation(text[i])) {
      if (count == n) break;
      ++count;
    }
  }
  return i;
}

std::string FirstChars(std::string_view text, std::size_t n) {
  return std::string(text.substr(0, FirstCharsSize(text, n)));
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
  if (char* end = writeFixedFast(small, value, decimals))
    return padded(std::string_view(small, static_cast<std::size_t>(end - small)), width);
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

bool UnderflowsToZero(std::string_view token, double& value) {
  // The mantissa of a token the program reads has at most 64 characters, so
  // it lies below 1e64: out of range with a negative exponent is below the
  // smallest subnormal, with any other exponent above the largest double.
  const std::size_t e = token.find_first_of("eE");
  if (e == std::string_view::npos || e + 1 >= token.size() || token[e + 1] != '-') return false;
  value = !token.empty() && token[0] == '-' ? -0.0 : 0.0;
  return true;
}

}  // namespace tarven
