#include "kernel/TextFormat.h"

#include <cmath>
#include <cstdio>

namespace tarven {

std::string PadLeft(const std::string& text, int width) {
  if (width <= 0 || static_cast<int>(text.size()) >= width) return text;
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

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
  return PadLeft(std::to_string(value), width);
}

std::string FormatFixed(double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (std::isnan(value)) return PadLeft("NaN", width);
  if (std::isinf(value)) return PadLeft(value > 0 ? "+Inf" : "-Inf", width);
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return PadLeft(buf, width);
}

}  // namespace tarven
