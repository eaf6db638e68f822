#pragma once
// Reader of the data files the graphics dialog draws from.
//
// Layout: a header of variable names, one a line (of each line the first 50
// characters count), ended by a line whose first character is "#"; then the
// data, a stream of numbers separated by any run of characters with codes 0
// to 32. A row is the next n numbers, n being the number of names; line
// breaks in the data are separators like any other.
//
// The file is read in large blocks and the numbers converted with
// std::from_chars: a scan of a file of a million rows takes a fraction of a
// second. The scan keeps every number it converts, and the rows are then
// delivered from what it kept, each number converted once; the kept numbers
// are given back as the rows are read. When the room cannot be had, or the
// file changed on disk after the scan, or the first row is asked for again
// after the kept numbers began to be given back, the rows are read from the
// file again, with the same results. A bad file is never fatal: every
// operation returns false and leaves a DataFileError saying what was wrong
// and where.

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tarven {

constexpr int MaxDataColumns = 15;
constexpr std::size_t MaxNameLength = 50;   // characters of a name line that count
constexpr std::size_t MaxTokenLength = 64;  // characters of one number at most

// The digits at the front of the 8 bytes at p (0 to 8 of them) and their
// value, found without a branch per digit: the length of the run of digits
// is what varies from number to number, and a loop that stops at its end
// mispredicts that end once or twice a number.
struct DigitRun {
  int count;
  std::uint64_t value;
};
inline DigitRun EightDigitsAt(const char* p) {
  std::uint64_t chunk;
  std::memcpy(&chunk, p, sizeof chunk);
  // Digits become 0 to 9; a byte is not a digit where it is 10 or more.
  const std::uint64_t v = chunk ^ 0x3030303030303030u;
  const std::uint64_t notDigit =
      (v | ((v & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u)) & 0x8080808080808080u;
  const int count = notDigit ? std::countr_zero(notDigit) >> 3 : 8;
  if (count == 0) return {0, 0};
  // The first digit is the lowest byte: the digits are moved to the top,
  // zeros in front of them, and the 8 digits combined pairwise.
  std::uint64_t d = v << (8 * (8 - count));
  d = d * 10 + (d >> 8);
  d = (((d & 0x000000FF000000FFu) * 0x000F424000000064u) +
       (((d >> 16) & 0x000000FF000000FFu) * 0x0000271000000001u)) >>
      32;
  return {count, d & 0xFFFFFFFFu};
}

// Reads the run of digits at p into m (m * 10 per digit plus the digit) and
// counts them in `digits`, stopping once digits passes 19 (the number is
// then none ConvertPlainDecimal takes). Eight bytes at a time while eight
// are left before `end`, then a byte at a time.
inline const char* ReadDigitRun(const char* p, const char* end, std::uint64_t& m, int& digits) {
  static constexpr std::uint64_t Scale[] = {1,      10,      100,      1000,     10000,
                                            100000, 1000000, 10000000, 100000000};
  while (end - p >= 8 && digits < 20) {
    const DigitRun run = EightDigitsAt(p);
    m = m * Scale[run.count] + run.value;
    digits += run.count;
    p += run.count;
    if (run.count < 8) return p;
  }
  for (; p < end && static_cast<unsigned>(*p - '0') < 10 && digits < 20; ++p, ++digits)
    m = m * 10 + static_cast<unsigned>(*p - '0');
  return p;
}

// A plain decimal at `from` ("-12.375", "0.5", "42": a sign, digits, a
// point, digits, no exponent) with at most 19 digits and a value below 2^53
// before the point is placed: converted as m / 10^k, both exact doubles, so
// the one rounding of the division gives the nearest double, the same bits
// std::from_chars gives. Sets x and the end of the number and returns true;
// returns false, touching nothing, for anything else (an exponent, more
// digits, no digit), which from_chars then converts. Data files written by
// programs are mostly such numbers, and this takes a third of the time.
inline bool ConvertPlainDecimal(const char* from, const char* end, double& x, const char*& next) {
  static constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = from;
  const bool negative = p < end && *p == '-';
  p += negative;
  std::uint64_t m = 0;
  int digits = 0;
  p = ReadDigitRun(p, end, m, digits);
  int fraction = 0;
  if (p < end && *p == '.' && digits < 20) {
    ++p;
    const int before = digits;
    p = ReadDigitRun(p, end, m, digits);
    fraction = digits - before;
  }
  if (digits == 0 || digits > 19 || m > (std::uint64_t{1} << 53)) return false;
  if (p < end && (*p == 'e' || *p == 'E' || static_cast<unsigned>(*p - '0') < 10 || *p == '.'))
    return false;
  const double v = static_cast<double>(m) / ExactPowersOfTen[fraction];
  x = negative ? -v : v;
  next = p;
  return true;
}

enum class DataFileFault {
  None,
  CannotOpen,        // the file could not be opened
  NotRegularFile,    // a folder, a device, a FIFO: nothing that ends can be read from it
  CannotRead,        // opened, but reading failed (a folder, a device error)
  NoHashLine,        // the file ends before a line beginning with "#"
  NoNames,           // the "#" line is the first line: nothing to draw
  TooManyNames,      // more than 15 names before the "#" line
  TokenTooLong,      // a number of more than 64 characters
  NotANumber,        // a token that does not read as a number
  NumberOutOfRange,  // a number too large for a double
  TooManyRows,       // more rows than a 32-bit count holds
};

struct DataFileError {
  DataFileFault fault = DataFileFault::None;
  std::string file;        // the path as given to Open
  std::int64_t row = 0;    // data row, from 1; 0 when the fault is not in a row
  int column = 0;          // column, from 1; 0 when the fault is not in a row
  std::string columnName;  // UTF-8
  std::string token;       // the offending text (UTF-8), cut to a readable length
  std::string reason;      // the system's words for CannotOpen and CannotRead; for
                           // NotRegularFile, what the file is ("a folder")

  // One sentence for an error box, naming the file and, for a bad number,
  // the data row, the column and the token.
  std::string Message() const;
};

class DataFileReader {
 public:
  template <class T>
  using PerColumn = std::array<T, MaxDataColumns + 1>;  // numbered from 1

  // Large enough that a read costs little per byte, small enough that the
  // block is still in the cache when it is parsed.
  static constexpr std::size_t DefaultBlockSize = std::size_t{256} << 10;

  // `blockSize` is the size of one read from the file (at least 128 bytes);
  // small sizes exist for tests of the block boundaries.
  explicit DataFileReader(std::size_t blockSize = DefaultBlockSize);
  ~DataFileReader();
  DataFileReader(const DataFileReader&) = delete;
  DataFileReader& operator=(const DataFileReader&) = delete;

  // Opens the file for reading from its start; closes a file opened before.
  // Only a regular file is opened, and opening never waits (see
  // OpenRegularFile): a FIFO or a device would block or never end.
  bool Open(const std::string& path);
  // Reads the header and the whole data section once: Names, ColumnCount,
  // FileMin, FileMax and DataRows.
  bool Scan();
  // Goes back to the first data row and reads it into Row.
  bool FirstRow();
  // Reads the next row into Row; past the end of the data every number is 0.
  bool NextRow() {
    // Almost every row of a long file: kept by the scan, whole inside the
    // block being read, not its last row (after which the block is given
    // back). Taken here, without a call.
    const auto n = static_cast<std::size_t>(ColumnCount);
    const std::size_t at = nextKept_ % KeptBlockValues;
    if (fromKept_ && file_ && scanned_ && nextKept_ + n <= keptCount_ && at + n < KeptBlockValues)
        [[likely]] {
      ++rowNumber_;
      const double* row = kept_[nextKept_ / KeptBlockValues] + at;
      for (std::size_t c = 0; c < n; ++c) Row[c + 1] = row[c];
      nextKept_ += n;
      return true;
    }
    return nextRowElsewhere();
  }
  void Close();

  bool IsOpen() const { return file_ != nullptr; }
  const DataFileError& Error() const { return error_; }

  // Header names (UTF-8, from the file's 8-bit text), numbered from 1.
  PerColumn<std::string> Names{};
  std::int32_t ColumnCount = 0;
  // Smallest and largest value per column; 1.7E38 and -1.7E38 in a column
  // without numbers.
  PerColumn<double> FileMin{}, FileMax{};
  // Data rows as counted by the scan. A number followed directly by the end
  // of the file does not count, and a final line break makes the read after
  // it the one that finds the end: n >= 2 names and L complete rows give
  // L - 1, one name gives L with a final line break and L - 1 without, a
  // header without numbers gives -1.
  std::int32_t DataRows = 0;
  // The row last read.
  PerColumn<double> Row{};

 private:
  enum class Read { Number, End, Fault };

  bool fail(DataFileFault fault, std::int64_t row = 0, int column = 0,
            const char* tokenBegin = nullptr, const char* tokenEnd = nullptr);
  // Makes at least `want` unread bytes available, or all the file has left.
  bool fill(std::size_t want);
  bool readHeader();
  // Skips separators and reads one number; End (with x = 0) when the file
  // ends first. The common case (a short token well inside the buffer) is
  // inline; refills, faults and overflow are out of line.
  Read readNumber(double& x, std::int64_t row, int column) {
    while (p_ < end_ && isSeparator(*p_)) ++p_;
    if (static_cast<std::size_t>(end_ - p_) < MaxTokenLength + 2) [[unlikely]]
      return readNumberSlow(x, row, column);
    // Most numbers: a plain decimal and a separator, taken here. A plain
    // decimal is at most 21 characters, so the byte after it is in the
    // buffer; anything else (a "+", an exponent, a bad token) is convert's.
    double v;
    const char* q;
    if (ConvertPlainDecimal(p_, end_, v, q) && isSeparator(*q)) [[likely]] {
      x = v;
      p_ = q;
      return Read::Number;
    }
    return convert(x, row, column);
  }
  // Converts the token at p_, which lies whole in the buffer (or the file
  // ends within the buffer).
  Read convert(double& x, std::int64_t row, int column) {
    const char* s = p_;
    // Sign, then a digit or the point: from_chars alone would also take
    // "inf" and "nan", and no "+".
    const char* digits = s + ((*s == '+' || *s == '-') ? 1 : 0);
    if (digits == end_ || !((*digits >= '0' && *digits <= '9') || *digits == '.')) [[unlikely]]
      return badToken(s, row, column);
    const char* from = s + (*s == '+' ? 1 : 0);
    const char* q;
    std::errc ec{};
    if (!ConvertPlainDecimal(from, end_, x, q)) {
      const auto r = std::from_chars(from, end_, x);
      q = r.ptr;
      ec = r.ec;
    }
    if (ec != std::errc() || (q < end_ && !isSeparator(*q)) ||
        static_cast<std::size_t>(q - s) > MaxTokenLength) [[unlikely]] {
      if (ec == std::errc::invalid_argument || (q < end_ && !isSeparator(*q)) ||
          static_cast<std::size_t>(q - s) > MaxTokenLength)
        return badToken(s, row, column);
      return outOfRange(x, s, from, q, row, column);
    }
    p_ = q;
    return Read::Number;
  }
  static bool isSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }
  Read readNumberSlow(double& x, std::int64_t row, int column);
  Read badToken(const char* s, std::int64_t row, int column);
  Read outOfRange(double& x, const char* s, const char* from, const char* q, std::int64_t row,
                  int column);
  bool atFileEnd() const { return p_ == end_ && eof_; }
  void resetBuffer(std::int64_t fileOffset);

  // The numbers the scan read, in order, in blocks mapped from the system
  // (given back whole, at once, as the rows pass them).
  static constexpr std::size_t KeptBlockValues = std::size_t{1} << 18;
  void keep(double x) {
    if (keepNext_ != keepEnd_) [[likely]] {
      *keepNext_++ = x;
      return;
    }
    keepSlow(x);
  }
  void keepSlow(double x);
  void dropKept();
  bool fileUnchangedSinceScan() const;
  bool nextKeptRow();
  // NextRow for every other row: the last of a block, past the end, from
  // the file.
  bool nextRowElsewhere();

  std::vector<double*> kept_;   // blocks of KeptBlockValues numbers
  std::size_t keptCount_ = 0;   // numbers kept
  double* keepNext_ = nullptr;  // where the next number kept goes
  double* keepEnd_ = nullptr;   // end of the block being filled
  bool keeping_ = false;        // the scan keeps what it reads
  bool fromKept_ = false;       // rows come from the numbers kept
  std::size_t nextKept_ = 0;    // the next kept number a row reads
  std::size_t givenBack_ = 0;   // blocks given back from the front
  struct FileStamp {
    unsigned long long device = 0, inode = 0;
    long long size = 0, seconds = 0, nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
  };
  FileStamp scannedStamp_;

  std::size_t blockSize_;
  std::FILE* file_ = nullptr;
  std::string path_;
  std::vector<char> buf_;
  const char* p_ = nullptr;      // next unread byte in buf_
  const char* end_ = nullptr;    // end of the bytes read into buf_
  bool eof_ = false;             // nothing left in the file beyond end_
  std::int64_t bufOffset_ = 0;   // file offset of buf_[0]
  std::int64_t dataOffset_ = 0;  // file offset of the first byte after the "#" line
  bool scanned_ = false;
  std::int64_t rowNumber_ = 0;  // the data row last read, from 1
  DataFileError error_;
};

}  // namespace tarven
