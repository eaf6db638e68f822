#include <gtest/gtest.h>

#include <string>

#include "base/TextFormat.h"

namespace tarven {
namespace {

// Counting and cutting by characters: two-, three- and four-byte characters
// stay whole, and a stray continuation byte at the start joins no character.
TEST(TextFormat, Utf8CountsAndCutsWholeCharacters) {
  struct Case {
    std::string text;
    std::size_t n;
    std::size_t count;
    std::string first;
  };
  // clang-format off
  const Case cases[] = {
      {"", 3, 0, ""},
      {"FOXES", 0, 5, ""},
      {"FOXES", 3, 5, "FOX"},
      {"FOXES", 9, 5, "FOXES"},
      {"Ma\xC3\xB1" "ana", 3, 6, "Ma\xC3\xB1"},          // ñ
      {"\xE2\x82\xAC" "5", 1, 2, "\xE2\x82\xAC"},          // €5
      {"a\xF0\x9F\x90\x87" "b", 2, 3, "a\xF0\x9F\x90\x87"},  // a🐇b
      {"\x80\x80x", 0, 1, "\x80\x80"},
      {"\x80\x80xy", 1, 2, "\x80\x80x"},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(CharCount(c.text), c.count) << c.text;
    EXPECT_EQ(FirstChars(c.text, c.n), c.first) << c.text << " " << c.n;
    EXPECT_EQ(FirstCharsSize(c.text, c.n), c.first.size()) << c.text << " " << c.n;
  }
}

}  // namespace
}  // namespace tarven
