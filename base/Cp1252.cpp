#include "base/Cp1252.h"

#include <array>
#include <cstdint>

#include "base/TextFormat.h"

namespace tarven {

namespace {

// Code points of bytes 0x80..0x9F; 0 marks the five undefined bytes.
// clang-format off
constexpr std::array<char32_t, 32> HighCodePoints = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
// clang-format on

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char toByte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (std::size_t i = 0; i < HighCodePoints.size(); ++i)
    if (HighCodePoints[i] == cp && cp != 0) return static_cast<char>(0x80 + i);
  if (cp >= 0x80 && cp < 0xA0) {
    std::size_t i = cp - 0x80;
    if (HighCodePoints[i] == 0) return static_cast<char>(cp);  // undefined byte kept as itself
  }
  return '?';
}

}  // namespace

std::string utf8ToCp1252(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // An invalid lead byte or a sequence cut off by the end of the text.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
      out += '?';
      ++i;
      continue;
    }
    char32_t cp = b & (extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (!IsUtf8Continuation(s[i + k])) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    // Only the shortest form of a character stands for it: an overlong one
    // would carry a control byte (a bare line feed, a NUL) into the file.
    constexpr char32_t shortest[] = {0, 0x80, 0x800, 0x10000};
    out += cp < shortest[extra] ? '?' : toByte(cp);
    i += extra + 1;
  }
  return out;
}

std::string cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
    } else if (b < 0xA0) {
      char32_t cp = HighCodePoints[b - 0x80];
      appendUtf8(out, cp ? cp : b);
    } else {
      appendUtf8(out, b);
    }
  }
  return out;
}

}  // namespace tarven
