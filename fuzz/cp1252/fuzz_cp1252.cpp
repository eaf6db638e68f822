// Fuzzes the crossing between the program's UTF-8 and the files' Windows-1252
// on arbitrary bytes, both ways. Each result is checked against a plain
// reference: a table of the code page's 256 characters, a UTF-8 encoder, and
// a decoder that follows the UTF-8 rules step by step. Every byte string
// must also survive the trip to UTF-8 and back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/Cp1252.h"

using namespace tarven;

namespace {

// The character of each byte. Bytes 0x80..0x9F are where the code page
// differs from Latin-1; the five it leaves undefined stand for the C1
// control of the same number.
struct CodePage {
  char32_t of[256];
  CodePage() {
    for (int b = 0; b < 256; ++b) of[b] = static_cast<char32_t>(b);
    const struct {
      int byte;
      char32_t cp;
    } high[] = {{0x80, 0x20AC}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
                {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160},
                {0x8B, 0x2039}, {0x8C, 0x0152}, {0x8E, 0x017D}, {0x91, 0x2018}, {0x92, 0x2019},
                {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014},
                {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153},
                {0x9E, 0x017E}, {0x9F, 0x0178}};
    for (const auto& h : high) of[h.byte] = h.cp;
  }
  // The byte of a character, or '?' when the code page lacks it.
  char byteOf(char32_t cp) const {
    for (int b = 0; b < 256; ++b)
      if (of[b] == cp) return static_cast<char>(b);
    return '?';
  }
};

const CodePage& codePage() {
  static const CodePage page;
  return page;
}

std::string encode(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 + (cp / 64));
    s += static_cast<char>(0x80 + (cp % 64));
  } else {
    s += static_cast<char>(0xE0 + (cp / 4096));
    s += static_cast<char>(0x80 + (cp / 64 % 64));
    s += static_cast<char>(0x80 + (cp % 64));
  }
  return s;
}

std::string referenceToUtf8(std::string_view bytes) {
  std::string out;
  for (unsigned char b : bytes) out += encode(codePage().of[b]);
  return out;
}

// A byte that starts no well-formed sequence becomes one "?" and the next
// byte is read afresh. A well-formed sequence is one character: its byte, or
// one "?" when the code page lacks it or the sequence is not the shortest
// form of its character (an overlong form could smuggle in a control byte).
std::string referenceToCp1252(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t cp = 0, shortest = 0;
    if (b >= 0xC0 && b <= 0xDF) length = 2, cp = b - 0xC0, shortest = 0x80;
    else if (b >= 0xE0 && b <= 0xEF) length = 3, cp = b - 0xE0, shortest = 0x800;
    else if (b >= 0xF0 && b <= 0xF7) length = 4, cp = b - 0xF0, shortest = 0x10000;
    bool wellFormed = length > 0 && i + length <= s.size();
    for (std::size_t k = 1; wellFormed && k < length; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      wellFormed = c >= 0x80 && c <= 0xBF;
      cp = cp * 64 + (c - 0x80);
    }
    if (!wellFormed) {
      out += '?';
      ++i;
      continue;
    }
    out += cp < shortest ? '?' : codePage().byteOf(cp);
    i += length;
  }
  return out;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "conversion and reference disagree: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // The input as a file's bytes.
  const std::string utf8 = cp1252ToUtf8(input);
  Check(utf8 == referenceToUtf8(input), "Windows-1252 to UTF-8");
  Check(utf8ToCp1252(utf8) == input, "round trip of file bytes");

  // The input as the program's text.
  const std::string bytes = utf8ToCp1252(input);
  Check(bytes == referenceToCp1252(input), "UTF-8 to Windows-1252");
  Check(bytes.size() <= input.size(), "never longer than the text");
  return 0;
}
