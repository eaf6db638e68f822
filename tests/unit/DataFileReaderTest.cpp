#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/DataFileReader.h"
#include "support/TestSupport.h"

using namespace tarven;

namespace {

namespace fs = std::filesystem;

// Files of the tests, in a folder of their own; every case runs with a tiny
// block size too, so that tokens and lines fall across block boundaries.
class DataFileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("tarven-reader-" + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Write(const std::string& bytes, const std::string& name = "data.txt") {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path dir_;
};

const std::size_t BlockSizes[] = {128, DataFileReader::DefaultBlockSize};

struct CountCase {
  const char* what;
  std::string text;
  int dataRows;
  std::vector<double> min, max;  // per column; empty: not checked
};

TEST_F(DataFileReaderTest, CountsRowsAndRangesByTheFileEndRules) {
  const double NoMin = 1.7E38, NoMax = -1.7E38;
  // clang-format off
  const CountCase cases[] = {
      {"n = 3, two rows, final line break", "A\nB\nC\n#\n1 2 3\n4 5 6\n", 1, {1, 2, 3}, {4, 5, 6}},
      {"n = 3, two rows, no final line break: the last number is dropped",
       "A\nB\nC\n#\n1 2 3\n4 5 6", 1, {1, 2, 3}, {4, 5, 3}},
      {"CR LF lines", "A\r\nB\r\nC\r\n#\r\n1 2 3\r\n4 5 6\r\n", 1, {1, 2, 3}, {4, 5, 6}},
      {"n = 2, three rows, final line break", "A\nB\n#\n1 2\n3 4\n5 6\n", 2, {1, 2}, {5, 6}},
      {"n = 1, three rows, final line break", "A\n#\n1\n2\n3\n", 3, {1}, {3}},
      {"n = 1, three rows, no final line break", "A\n#\n1\n2\n3", 2, {1}, {2}},
      {"names without numbers", "A\nB\n#\n", -1, {NoMin, NoMin}, {NoMax, NoMax}},
      {"names, no line break after the # line", "A\nB\n#", -1, {NoMin, NoMin}, {NoMax, NoMax}},
      {"six numbers on one line for three names", "A\nB\nC\n#\n1 2 3 4 5 6\n", 1, {1, 2, 3},
       {4, 5, 6}},
      {"a broken last row", "A\nB\nC\n#\n1 2 3\n4\n", 0, {1, 2, 3}, {4, 2, 3}},
      {"blanks, tabs and control characters separate", "A\nB\n#\n\t1 \x01 2\f\n\n 3   4  \n", 1,
       {1, 2}, {3, 4}},
      {"the notation: signs, points, exponents", "A\n#\n+1.5\n-2e3\n.5\n5.\n1E+02\n-0.25e-1\n", 6,
       {-2000}, {100}},
      {"a subnormal reads as itself", "A\n#\n4e-324\n", 1, {4.9406564584124654e-324},
       {4.9406564584124654e-324}},
  };
  // clang-format on
  for (std::size_t block : BlockSizes) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", block " + std::to_string(block));
      DataFileReader r(block);
      ASSERT_TRUE(r.Open(Write(c.text)));
      ASSERT_TRUE(r.Scan()) << r.Error().Message();
      EXPECT_EQ(r.DataRows, c.dataRows);
      for (std::size_t k = 0; k < c.min.size(); ++k) {
        EXPECT_EQ(r.FileMin[k + 1], c.min[k]) << "column " << k + 1;
        EXPECT_EQ(r.FileMax[k + 1], c.max[k]) << "column " << k + 1;
      }
    }
  }
}

TEST_F(DataFileReaderTest, ReadsTheHeaderNames) {
  const std::string sixty(60, 'N');
  DataFileReader r(128);
  ASSERT_TRUE(r.Open(Write(sixty + "\r\n\nTIME\r\nA B\n# anything here\n1 2 3 4\n")));
  ASSERT_TRUE(r.Scan()) << r.Error().Message();
  ASSERT_EQ(r.ColumnCount, 4);
  EXPECT_EQ(r.Names[1], std::string(50, 'N'));  // a long line keeps its first 50
  EXPECT_EQ(r.Names[2], "");                    // an empty line is a name
  EXPECT_EQ(r.Names[3], "TIME");                // without the CR of CR LF
  EXPECT_EQ(r.Names[4], "A B");

  // Names are 8-bit text; the program shows them as UTF-8.
  DataFileReader latin;
  ASSERT_TRUE(latin.Open(Write("Z\xE4hler\n#\n1\n")));
  ASSERT_TRUE(latin.Scan());
  EXPECT_EQ(latin.Names[1], "Z\xC3\xA4hler");

  // Fifteen names are allowed.
  std::string fifteen;
  for (int i = 1; i <= 15; ++i) fifteen += "V" + std::to_string(i) + "\n";
  DataFileReader many;
  ASSERT_TRUE(many.Open(Write(fifteen + "#\n")));
  ASSERT_TRUE(many.Scan()) << many.Error().Message();
  EXPECT_EQ(many.ColumnCount, 15);
  EXPECT_EQ(many.Names[15], "V15");
}

TEST_F(DataFileReaderTest, DeliversRowsAndZerosPastTheEnd) {
  for (std::size_t block : BlockSizes) {
    SCOPED_TRACE("block " + std::to_string(block));
    DataFileReader r(block);
    ASSERT_TRUE(r.Open(Write("A\nB\nC\n#\n1 2 3 4 5\n6\n")));
    ASSERT_TRUE(r.Scan());
    ASSERT_TRUE(r.FirstRow());
    EXPECT_EQ((std::vector<double>{r.Row[1], r.Row[2], r.Row[3]}), (std::vector<double>{1, 2, 3}));
    ASSERT_TRUE(r.NextRow());
    EXPECT_EQ((std::vector<double>{r.Row[1], r.Row[2], r.Row[3]}), (std::vector<double>{4, 5, 6}));
    ASSERT_TRUE(r.NextRow());
    EXPECT_EQ((std::vector<double>{r.Row[1], r.Row[2], r.Row[3]}), (std::vector<double>{0, 0, 0}));
    // First row goes back to the start of the data.
    ASSERT_TRUE(r.FirstRow());
    EXPECT_EQ(r.Row[1], 1);
  }
  DataFileReader empty;
  ASSERT_TRUE(empty.Open(Write("A\nB\n#\n")));
  ASSERT_TRUE(empty.Scan());
  empty.Row[1] = empty.Row[2] = 7;
  ASSERT_TRUE(empty.FirstRow());
  EXPECT_EQ(empty.Row[1], 0);
  EXPECT_EQ(empty.Row[2], 0);
}

TEST_F(DataFileReaderTest, SmallAndLargeBlocksAgreeOnALongFile) {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> value(-1e6, 1e6);
  std::string text = "T\nX\nY\n#\n";
  std::vector<double> last(4);
  char buf[64];
  for (int row = 0; row < 5000; ++row) {
    for (int c = 1; c <= 3; ++c) {
      last[c] = value(gen);
      std::snprintf(buf, sizeof buf, "%.17g%s", last[c],
                    c == 3 ? "\r\n" : (row % 7 ? " " : "\t  "));
      text += buf;
    }
  }
  const std::string path = Write(text);
  DataFileReader small(128), large;
  ASSERT_TRUE(small.Open(path) && small.Scan());
  ASSERT_TRUE(large.Open(path) && large.Scan());
  EXPECT_EQ(small.DataRows, 4999);
  EXPECT_EQ(large.DataRows, 4999);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(small.FileMin[c], large.FileMin[c]);
    EXPECT_EQ(small.FileMax[c], large.FileMax[c]);
  }
  ASSERT_TRUE(small.FirstRow());
  for (int row = 2; row <= 5000; ++row) ASSERT_TRUE(small.NextRow());
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(small.Row[c], last[c]);  // exact round trip
}

// The rows come from the numbers the scan kept, which are given back as the
// rows pass them; asked for the first row again after that, the reader reads
// the file again. Both ways give every row the same, down to the bit, and
// zeros past the end.
TEST_F(DataFileReaderTest, RowsFromTheScanAndReadAgainFromTheFileAreTheSame) {
  // More numbers than one block of those kept, ending without a line break
  // on a number of an incomplete row; with three columns some rows begin in
  // one block and end in the next.
  for (const int columns : {2, 3}) {
    std::string text = columns == 2 ? "T\nX\n#\n" : "T\nX\nY\n#\n";
    char buf[96];
    const int rows = 140000;
    for (int row = 1; row <= rows; ++row) {
      std::snprintf(buf, sizeof buf, "%.17g %d", row * 0.1 + 1.0 / 3, -row);
      text += buf;
      if (columns == 3) {
        std::snprintf(buf, sizeof buf, " %.17g", row / 7.0);
        text += buf;
      }
      text += "\n";
    }
    text += "7.25";
    const std::string path = Write(text);
    DataFileReader r;
    ASSERT_TRUE(r.Open(path) && r.Scan());
    ASSERT_EQ(r.DataRows, rows - 1);
    auto readAll = [&] {
      std::vector<double> seen;
      EXPECT_TRUE(r.FirstRow());
      for (int c = 1; c <= columns; ++c) seen.push_back(r.Row[c]);
      for (int row = 2; row <= rows + 2; ++row) {
        EXPECT_TRUE(r.NextRow());
        for (int c = 1; c <= columns; ++c) seen.push_back(r.Row[c]);
      }
      return seen;
    };
    const std::vector<double> kept = readAll();
    const std::vector<double> again = readAll();
    ASSERT_EQ(kept.size(), again.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
      ASSERT_EQ(std::bit_cast<std::uint64_t>(kept[i]), std::bit_cast<std::uint64_t>(again[i]))
          << "number " << i << " of " << columns << " columns";
    const auto n = static_cast<std::size_t>(columns);
    EXPECT_EQ(kept[n * (rows - 1)], (rows)*0.1 + 1.0 / 3);
    if (columns == 3) {
      EXPECT_EQ(kept[n * (rows - 1) + 2], rows / 7.0);
    }
    EXPECT_EQ(kept[n * rows], 7.25);     // the number the file ends on is a row's
    EXPECT_EQ(kept[n * rows + 1], 0.0);  // and past it every number is 0
    EXPECT_EQ(kept.back(), 0.0);
  }
}

struct BadCase {
  const char* what;
  std::string text;
  DataFileFault fault;
  int row, column;
  std::string token;
};

TEST_F(DataFileReaderTest, RefusesBadFilesSayingWhereAndWhy) {
  const std::string longToken(65, '1');
  // clang-format off
  const BadCase cases[] = {
      {"a comma", "T\nX\n#\n1 2\n3 4,5\n", DataFileFault::NotANumber, 2, 2, "4,5"},
      {"letters", "T\n#\n1\nabc\n", DataFileFault::NotANumber, 2, 1, "abc"},
      {"inf", "T\n#\ninf\n", DataFileFault::NotANumber, 1, 1, "inf"},
      {"nan", "T\n#\n-nan\n", DataFileFault::NotANumber, 1, 1, "-nan"},
      {"two signs", "T\n#\n+-1\n", DataFileFault::NotANumber, 1, 1, "+-1"},
      {"an exponent without digits", "T\n#\n1e\n", DataFileFault::NotANumber, 1, 1, "1e"},
      {"hexadecimal", "T\n#\n0x10\n", DataFileFault::NotANumber, 1, 1, "0x10"},
      {"a lone point", "T\n#\n.\n", DataFileFault::NotANumber, 1, 1, "."},
      {"the last token, right at the end", "T\nX\n#\n1 2\n3 z", DataFileFault::NotANumber, 2, 2,
       "z"},
      {"65 digits", "T\n#\n" + longToken + "\n", DataFileFault::TokenTooLong, 1, 1,
       std::string(24, '1') + "..."},
      {"65 letters", "T\n#\n" + std::string(65, 'q') + "\n", DataFileFault::TokenTooLong, 1, 1,
       std::string(24, 'q') + "..."},
      {"too large for a double", "T\n#\n1\n1e999\n", DataFileFault::NumberOutOfRange, 2, 1,
       "1e999"},
      {"rounds to infinity", "T\n#\n-1.7976931348623159e308\n", DataFileFault::NumberOutOfRange,
       1, 1, "-1.7976931348623159e308"},
      {"no # line", "T\nX\n1 2\n", DataFileFault::NoHashLine, 0, 0, ""},
      {"an empty file", "", DataFileFault::NoHashLine, 0, 0, ""},
      {"no names", "#\n1 2\n", DataFileFault::NoNames, 0, 0, ""},
      {"sixteen names",
       "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n#\n", DataFileFault::TooManyNames,
       0, 0, ""},
      {"a control byte in the token is shown as ?", "T\n#\n1\x7F\n", DataFileFault::NotANumber,
       1, 1, "1?"},
  };
  // clang-format on
  // A bad token is read near the end of what the buffer holds and, with the
  // file going on after it, well inside it, where numbers take a shorter way.
  const std::string goesOn = "\n" + std::string(100, ' ') + "\n";
  for (std::size_t block : BlockSizes) {
    for (const auto& c : cases) {
      for (const bool padded : {false, true}) {
        if (padded && c.row == 0) continue;  // the header's faults
        SCOPED_TRACE(std::string(c.what) + ", block " + std::to_string(block) +
                     (padded ? ", the file going on" : ""));
        DataFileReader r(block);
        ASSERT_TRUE(r.Open(Write(c.text + (padded ? goesOn : ""))));
        EXPECT_FALSE(r.Scan());
        EXPECT_EQ(r.Error().fault, c.fault) << r.Error().Message();
        EXPECT_EQ(r.Error().row, c.row);
        EXPECT_EQ(r.Error().column, c.column);
        EXPECT_EQ(r.Error().token, c.token);
      }
    }
  }
  // 64 characters are still a number.
  DataFileReader r;
  ASSERT_TRUE(r.Open(Write("T\n#\n" + std::string(63, '0') + "7\n")));
  ASSERT_TRUE(r.Scan()) << r.Error().Message();
  EXPECT_EQ(r.FileMax[1], 7);
}

// The reading of numbers does not follow the process locale: a point under a
// locale of decimal commas, and a number out of range refused there too.
TEST_F(DataFileReaderTest, NumbersReadTheSameUnderAnyLocale) {
  tarven::testing::ScopedGermanLocale german;
  DataFileReader r;
  ASSERT_TRUE(r.Open(Write("A\nB\n#\n0.125 -2.5e-3\n1e300 7\n")));
  ASSERT_TRUE(r.Scan()) << r.Error().Message();
  EXPECT_EQ(r.FileMin[1], 0.125);
  EXPECT_EQ(r.FileMax[1], 1e300);
  EXPECT_EQ(r.FileMin[2], -0.0025);
  for (const char* token : {"1.5e999", "0,125"}) {
    ASSERT_TRUE(r.Open(Write(std::string("A\n#\n") + token + "\n")));
    EXPECT_FALSE(r.Scan()) << token;
  }
}

// A number too small for a double is zero with its sign, as at a prompt: it
// is a number of the file's grammar, only not one a double can tell from 0.
// Too large stays refused (above).
TEST_F(DataFileReaderTest, ANumberTooSmallForADoubleIsZero) {
  for (std::size_t block : BlockSizes) {
    SCOPED_TRACE("block " + std::to_string(block));
    DataFileReader r(block);
    ASSERT_TRUE(r.Open(Write("A\nB\n#\n1e-5000 -2e-324\n4.9e-324 +1.5E-400\n")));
    ASSERT_TRUE(r.Scan()) << r.Error().Message();
    EXPECT_EQ(r.FileMin[1], 0.0);
    EXPECT_EQ(r.FileMax[1], 4.9e-324);
    EXPECT_EQ(r.FileMin[2], 0.0);
    ASSERT_TRUE(r.FirstRow());
    EXPECT_EQ(r.Row[1], 0.0);
    EXPECT_TRUE(std::signbit(r.Row[2])) << r.Row[2];
    ASSERT_TRUE(r.NextRow());
    EXPECT_EQ(r.Row[1], 4.9e-324);
    EXPECT_EQ(r.Row[2], 0.0);
    EXPECT_FALSE(std::signbit(r.Row[2]));
  }
}

TEST_F(DataFileReaderTest, MessagesNameTheFileRowColumnAndToken) {
  DataFileReader r;
  const std::string path = Write("TIME\nRABBITS\n#\n0 1000\n1 12,5\n");
  ASSERT_TRUE(r.Open(path));
  ASSERT_FALSE(r.Scan());
  EXPECT_EQ(r.Error().Message(), "Invalid number in the data file \"" + path +
                                     "\", data row 2, column 2 (RABBITS): \"12,5\"");

  EXPECT_FALSE(r.Open((dir_ / "missing.txt").string()));
  EXPECT_EQ(r.Error().fault, DataFileFault::CannotOpen);
  EXPECT_FALSE(r.IsOpen());
}

TEST_F(DataFileReaderTest, ABadTokenMetWhileReadingRowsIsReportedToo) {
  // The file changed on disk between the scan and the reading of its rows.
  const std::string path = Write("T\nX\n#\n1 2\n3 4\n5 6\n");
  DataFileReader r(128);
  ASSERT_TRUE(r.Open(path) && r.Scan());
  Write("T\nX\n#\n1 2\n3 ?\n5 6\n");
  ASSERT_TRUE(r.FirstRow());
  EXPECT_FALSE(r.NextRow());
  EXPECT_EQ(r.Error().fault, DataFileFault::NotANumber);
  EXPECT_EQ(r.Error().row, 2);
  EXPECT_EQ(r.Error().column, 2);
}

}  // namespace

// The shortcut for plain decimals must give what from_chars gives, to the
// bit and to the character where the number ends, or leave it to
// from_chars. Cases at its limits, then random numbers as programs print
// them and random strings of the characters of numbers (long enough to
// cross the eight-byte steps of the digit runs).
TEST(PlainDecimalTest, AgreesWithFromCharsToTheBit) {
  std::vector<std::string> tokens = {"0",
                                     "-0",
                                     "0.0",
                                     "-0.0",
                                     ".5",
                                     "-.5",
                                     "5.",
                                     "-5.",
                                     ".",
                                     "-",
                                     "-.",
                                     "",
                                     "1.2.3",
                                     "1e5",
                                     "1.5E-3",
                                     "12e",
                                     "9007199254740992",
                                     "9007199254740993",
                                     "900719925474099.3",
                                     "0.9007199254740993",
                                     "1234567890123456789",
                                     "12345678901234567890",
                                     "0.1234567890123456789",
                                     "0.00000000000000000000001",
                                     "0.0000000000000000000001",
                                     "0.1",
                                     "0.2",
                                     "0.3",
                                     "2.2250738585072014",
                                     "179769313486231570000",
                                     "00000000000000000001",
                                     "-1.7976931348623157",
                                     "5 ",
                                     "5\n6",
                                     "1.0000000000000000002",
                                     "4.35",
                                     "0.035",
                                     "123456789.987654321"};
  std::mt19937_64 random(18);
  char text[64];
  for (int i = 0; i < 200000; ++i) {
    const double v = std::bit_cast<double>(random());
    const int digits = static_cast<int>(random() % 19) + 1;
    const char* formats[] = {"%.*g", "%.*f", "%.*e"};
    std::snprintf(text, sizeof text, formats[random() % 3], digits,
                  std::isfinite(v) ? std::fmod(v, 1e12) : 1.0);
    tokens.emplace_back(text);
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(random() % 23),
                  static_cast<double>(random() % 100000000) / 1000.0);
    tokens.emplace_back(text);
    std::string chars;
    const int length = static_cast<int>(random() % 24);
    // With the bytes either side of the digits ('/', ':') and digits with the
    // top bit set, which a reader of eight digits at a time must not take
    // for digits.
    static constexpr std::string_view Alphabet = "0123456789012345678.-e /:\xb0\xb9";
    for (int c = 0; c < length; ++c) chars += Alphabet[random() % Alphabet.size()];
    tokens.push_back(chars);
  }
  int shortcut = 0;
  for (const std::string& t : tokens) {
    const char* begin = t.data();
    const char* end = begin + t.size();
    double fast = 12345.0, exact = 0.0;
    const char* next = nullptr;
    const auto r = std::from_chars(begin, end, exact);
    if (!ConvertPlainDecimal(begin, end, fast, next)) {
      EXPECT_EQ(fast, 12345.0) << t;
      continue;
    }
    ++shortcut;
    ASSERT_EQ(r.ec, std::errc()) << t;
    EXPECT_EQ(next, r.ptr) << t;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(exact)) << t;
  }
  // Most of them took the shortcut, or the test says nothing.
  EXPECT_GT(shortcut, 250000);
}
