// Fuzzes the data file reader on arbitrary bytes: scan, first row and next
// rows, with a block size taken from the input so that tokens and lines fall
// across block boundaries. Every result is checked against a plain reading of
// the whole input in memory, which follows the file rules step by step.

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/Cp1252.h"
#include "graphics/DataFileReader.h"

using namespace tarven;

namespace {

struct Reference {
  DataFileFault fault = DataFileFault::None;
  std::int64_t row = 0;
  int column = 0;
  std::vector<std::string> names;
  std::int64_t dataRows = 0;
  std::vector<double> min, max;
  std::size_t dataStart = 0;
};

bool Separator(char c) { return static_cast<unsigned char>(c) <= 32; }

// One token at `pos` (after separators): Number, End or a fault.
DataFileFault Token(std::string_view d, std::size_t& pos, double& x, bool& end) {
  while (pos < d.size() && Separator(d[pos])) ++pos;
  end = false;
  if (pos == d.size()) {
    x = 0;
    end = true;
    return DataFileFault::None;
  }
  std::size_t e = pos;
  while (e < d.size() && !Separator(d[e])) ++e;
  std::string_view t = d.substr(pos, e - pos);
  pos = e;
  if (t.size() > MaxTokenLength) return DataFileFault::TokenTooLong;
  std::size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  if (i == t.size() || !((t[i] >= '0' && t[i] <= '9') || t[i] == '.'))
    return DataFileFault::NotANumber;
  std::string_view num = t[0] == '+' ? t.substr(1) : t;
  auto [q, ec] = std::from_chars(num.data(), num.data() + num.size(), x);
  if (ec == std::errc::invalid_argument || q != num.data() + num.size())
    return DataFileFault::NotANumber;
  // Beyond a double's range: too large is refused; too small for a double
  // is zero, keeping its sign. Which of the two it is, strtod tells on its
  // own (infinity, or a value at most the smallest subnormal).
  if (ec == std::errc::result_out_of_range) {
    const double v = std::strtod(std::string(num).c_str(), nullptr);
    if (std::isinf(v)) return DataFileFault::NumberOutOfRange;
    x = num[0] == '-' ? -0.0 : 0.0;
  }
  return DataFileFault::None;
}

Reference Expected(std::string_view d) {
  Reference r;
  std::size_t pos = 0;
  for (;;) {
    if (pos >= d.size()) {
      r.fault = DataFileFault::NoHashLine;
      return r;
    }
    std::size_t nl = d.find('\n', pos);
    std::size_t stop = nl == std::string_view::npos ? d.size() : nl;
    std::string line(d.substr(pos, stop - pos));
    pos = nl == std::string_view::npos ? d.size() : nl + 1;
    if (!line.empty() && line[0] == '#') break;
    if (r.names.size() == MaxDataColumns) {
      r.fault = DataFileFault::TooManyNames;
      return r;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > MaxNameLength) line.resize(MaxNameLength);
    r.names.push_back(cp1252ToUtf8(line));
  }
  r.dataStart = pos;
  const int n = static_cast<int>(r.names.size());
  if (n == 0) {
    r.fault = DataFileFault::NoNames;
    return r;
  }
  r.min.assign(n + 1, 1.7E38);
  r.max.assign(n + 1, -1.7E38);
  std::int64_t rows = 0;
  bool atEnd = false;
  int c = 1;
  do {
    ++rows;
    c = 1;
    while (c <= n && !atEnd) {
      double x;
      bool end;
      DataFileFault f = Token(d, pos, x, end);
      if (f != DataFileFault::None) {
        r.fault = f;
        r.row = rows;
        r.column = c;
        return r;
      }
      if (pos == d.size()) {
        atEnd = true;
      } else {
        r.max[c] = std::max(r.max[c], x);
        r.min[c] = std::min(r.min[c], x);
        ++c;
      }
    }
  } while (!atEnd);
  if (c < n) --rows;
  r.dataRows = rows - 1;
  return r;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "reader and reference disagree: %s\n", what);
    std::abort();
  }
}

// The reader reads files: each input is written to one, in memory (tmpfs)
// where there is one, since a disk write per input would be most of the time.
const std::string& TempPath() {
  static const std::string path = [] {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/fuzz-reader-" + std::to_string(getpid()) + ".txt";
  }();
  static const struct Remover {
    ~Remover() { unlink(path.c_str()); }
  } remover;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // First byte: the block size; the rest: the file.
  const std::size_t block = 128 + data[0] % 64;
  std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  {
    std::FILE* f = std::fopen(TempPath().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
  const Reference want = Expected(file);
  DataFileReader r(block);
  Check(r.Open(TempPath()), "open");
  const bool scanned = r.Scan();
  Check(scanned == (want.fault == DataFileFault::None), "scan result");
  if (!scanned) {
    Check(r.Error().fault == want.fault, "fault");
    Check(r.Error().row == want.row && r.Error().column == want.column, "fault place");
    Check(!r.Error().Message().empty(), "message");
    return 0;
  }
  const int n = r.ColumnCount;
  Check(n == static_cast<int>(want.names.size()), "name count");
  for (int c = 1; c <= n; ++c) {
    Check(r.Names[c] == want.names[c - 1], "name");
    Check(r.FileMin[c] == want.min[c] && r.FileMax[c] == want.max[c], "range");
  }
  Check(r.DataRows == want.dataRows, "data rows");

  // Rows, and a few past the end that read as zeros.
  std::size_t pos = want.dataStart;
  const std::int64_t rowsToRead =
      std::min<std::int64_t>(std::max<std::int64_t>(want.dataRows, 0) + 3, 200);
  for (std::int64_t row = 1; row <= rowsToRead; ++row) {
    Check(row == 1 ? r.FirstRow() : r.NextRow(), "row read");
    for (int c = 1; c <= n; ++c) {
      double x;
      bool end;
      Token(file, pos, x, end);
      Check(r.Row[c] == x || (std::isnan(x) && std::isnan(r.Row[c])), "row value");
    }
  }
  return 0;
}
