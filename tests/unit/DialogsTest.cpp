#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "interaction/Dialogs.h"
#include "support/TestSupport.h"

using namespace tarven;
using namespace tarven::testing;

namespace {

TEST(ReadTypedReal, AcceptsThePointNotationAndNothingElse) {
  struct Case {
    const char* text;
    bool valid;
    double value;
  };
  // clang-format off
  const Case cases[] = {
      {"1000", true, 1000},     {"   1000", true, 1000}, {"-2.5", true, -2.5},
      {"+7", true, 7},          {"1e3", true, 1000},      {"1.5E-2", true, 0.015},
      {".5", true, 0.5},        {"5.", true, 5},          {"1000 ", false, 0},
      {"1,5", false, 0},        {"", false, 0},           {"   ", false, 0},
      {"abc", false, 0},        {"1e", false, 0},         {"e5", false, 0},
      {"--1", false, 0},        {"1e+", false, 0},        {".", false, 0},
      {"0x10", false, 0},       {"inf", false, 0},        {"nan", false, 0},
      // The edges of a double: a subnormal is read as itself, zero with any
      // exponent is zero, and so is what is too small for a double (with
      // its sign), as in a data file; what rounds to infinity is no number
      // the program can hold and is refused as letters are. So are
      // infinities and NaNs in every spelling.
      {"0.125", true, 0.125},
      {"4e-324", true, 4.9406564584124654e-324},
      {"1e-310", true, 9.9999999999999694e-311},
      {"0e-999", true, 0.0},
      {"-0", true, -0.0},
      {"1.7976931348623157e308", true, 1.7976931348623157e308},
      {"1e400", false, 0},
      {"1.5e999", false, 0},
      {"-1e400", false, 0},
      {"1.7976931348623159e308", false, 0},
      {"1.5e-400", true, 0.0},
      {"1e-5000", true, 0.0},
      {"-2e-324", true, -0.0},
      {"+3e-99999", true, 0.0},
      {"INF", false, 0},
      {"-Infinity", false, 0},
      {"+inf", false, 0},
      {"NaN", false, 0},
      {"-nan", false, 0},
      {"nan(123)", false, 0},
  };
  // clang-format on
  // Under a locale of decimal commas as under any other.
  tarven::testing::ScopedGermanLocale german;
  for (const auto& c : cases) {
    auto v = ReadTypedReal(c.text);
    EXPECT_EQ(v.has_value(), c.valid) << '"' << c.text << '"';
    if (v && c.valid) {
      EXPECT_EQ(*v, c.value) << c.text;
      EXPECT_EQ(std::signbit(*v), std::signbit(c.value)) << c.text;
    }
  }
}

TEST(FormatShownValue, WidthsAndDecimals) {
  EXPECT_EQ(FormatShownValue(1000.0, 0, 9), "     1000");
  EXPECT_EQ(FormatShownValue(0.4, 0, 9), "        0");
  EXPECT_EQ(FormatShownValue(2.25, 1, 6), "   2.2");  // rounded half to even in binary
  EXPECT_EQ(FormatShownValue(123456789012.0, 0, 9), "123456789012");
  EXPECT_EQ(FormatShownValue(1.5, 3, 0), "1.500");
}

class ConfirmOrModifyTest : public RunTimeTest {};

TEST_F(ConfirmOrModifyTest, OkKeepsTheValueBitForBit) {
  UseScript("ok\n");
  double v = 0.4;
  ConfirmOrModify(v, "VALUE", 0, 9);
  EXPECT_EQ(v, 0.4);
  EXPECT_EQ(Transcript()[0], "input-box\tConfirm or modify:\tVALUE\t        0\tok\tline 1");
}

TEST_F(ConfirmOrModifyTest, OtherFormsOfANumberAreRead) {
  for (const char* answer : {"1000", "1e3", "   1000"}) {
    UseScript(std::string("input ") + answer + "\n");
    double v = 999.75;
    ConfirmOrModify(v, "X", 0, 9);
    EXPECT_EQ(v, 1000.0) << answer;
  }
}

TEST_F(ConfirmOrModifyTest, InvalidAnswersAreAskedAgainWithTheRejectedText) {
  UseScript("input abc\nok\ncancel\nok\ninput 12\n");
  double v = 5;
  ConfirmOrModify(v, "X", 0, 9);
  EXPECT_EQ(v, 12.0);
  // clang-format off
  std::vector<std::string> expected = {
      "input-box\tConfirm or modify:\tX\t        5\tinput abc\tline 1",
      "message-box\tError\tInvalid input\t\tok\tline 2",
      "input-box\tConfirm or change data\tX\tabc\tcancel\tline 3",  // Cancel: refused again
      "message-box\tError\tInvalid input\t\tok\tline 4",
      "input-box\tConfirm or change data\tX\tabc\tinput 12\tline 5",
  };
  // clang-format on
  EXPECT_EQ(Transcript(), expected);
}

TEST_F(ConfirmOrModifyTest, TrailingBlankIsRefusedAndLongTextsAreCut) {
  UseScript("input 1000 \nok\ninput 7\n");
  double v = 5;
  std::string prompt(100, 'P');
  ConfirmOrModify(v, prompt, 0, 9);
  EXPECT_EQ(v, 7.0);
  auto t = Transcript();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_NE(t[0].find("\t" + std::string(80, 'P') + "\t"), std::string::npos);
  EXPECT_EQ(t[0].find(std::string(81, 'P')), std::string::npos);
  EXPECT_EQ(t[2], "input-box\tConfirm or change data\t" + std::string(80, 'P') +
                      "\t1000 \tinput 7\tline 3");
  // Only the first 25 characters of an answer are read.
  UseScript("input 1234567890123456789012345junk\n");
  ConfirmOrModify(v, "X", 0, 9);
  EXPECT_EQ(v, 1234567890123456789012345.0);
}

}  // namespace
