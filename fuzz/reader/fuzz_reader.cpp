// Fuzzes the data file reader on arbitrary bytes: scan, first row and next
// rows, with a block size taken from the input so that tokens and lines fall
// across block boundaries. Every result is checked against what the file
// holds by its format, stated here on its own terms: the header lines up to
// the "#" line are the names; the rest is a list of tokens, each a number, a
// row being the next n of them. Nothing here reads the way the reader does.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "base/Cp1252.h"
#include "graphics/DataFileReader.h"

using namespace tarven;

namespace {

// What the file holds.
struct Reference {
  DataFileFault fault = DataFileFault::None;
  std::int64_t row = 0;  // the place of a bad token, counted from 1
  int column = 0;
  std::vector<std::string> names;
  std::vector<double> numbers;  // every token of the data section, in order
  bool endsInAToken = false;    // no separator after the last token
  std::int64_t dataRows = 0;
  std::vector<double> min, max;  // by column, from 1
};

// The header: one name per line (a CR before the LF is the line end's),
// at most 50 characters of each, ended by a line beginning with "#".
// Returns where the data section begins, or npos with the fault set.
std::size_t ReadHeader(std::string_view d, Reference& r) {
  std::size_t pos = 0;
  while (pos < d.size()) {
    const std::size_t nl = d.find('\n', pos);
    std::string_view line = d.substr(pos, nl == std::string_view::npos ? d.npos : nl - pos);
    const std::size_t next = nl == std::string_view::npos ? d.size() : nl + 1;
    if (line.starts_with('#')) {
      if (r.names.empty()) r.fault = DataFileFault::NoNames;
      return r.names.empty() ? std::string_view::npos : next;
    }
    if (r.names.size() == MaxDataColumns) {
      r.fault = DataFileFault::TooManyNames;
      return std::string_view::npos;
    }
    if (line.ends_with('\r')) line.remove_suffix(1);
    r.names.push_back(cp1252ToUtf8(std::string(line.substr(0, MaxNameLength))));
    pos = next;
  }
  r.fault = DataFileFault::NoHashLine;
  return std::string_view::npos;
}

// A number in the usual decimal notation: optional sign, digits with an
// optional decimal point, optional exponent.
bool DecimalNotation(const std::string& token) {
  static const std::regex number(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
  return std::regex_match(token, number);
}

// Its value, the nearest double: beyond the largest is a fault; too small
// for any is a zero of its sign.
DataFileFault Value(const std::string& token, double& x) {
  if (token.size() > MaxTokenLength) return DataFileFault::TokenTooLong;
  if (!DecimalNotation(token)) return DataFileFault::NotANumber;
  x = std::strtod(token.c_str(), nullptr);
  if (std::isinf(x)) return DataFileFault::NumberOutOfRange;
  return DataFileFault::None;
}

Reference Expected(std::string_view d) {
  Reference r;
  std::size_t pos = ReadHeader(d, r);
  if (pos == std::string_view::npos) return r;
  const std::size_t n = r.names.size();

  // The tokens: the runs of characters above code 32.
  auto separator = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (pos < d.size()) {
    if (separator(d[pos])) {
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    while (pos < d.size() && !separator(d[pos])) ++pos;
    double x = 0;
    const DataFileFault fault = Value(std::string(d.substr(start, pos - start)), x);
    if (fault != DataFileFault::None) {
      const std::size_t i = r.numbers.size();
      r.fault = fault;
      r.row = static_cast<std::int64_t>(i / n) + 1;
      r.column = static_cast<int>(i % n) + 1;
      return r;
    }
    r.numbers.push_back(x);
    r.endsInAToken = pos == d.size();
  }

  // The scan stops at the end of the file: a number the file ends right
  // after is not counted, nor in the ranges.
  const std::size_t counted = r.numbers.size() - (r.endsInAToken ? 1 : 0);
  r.min.assign(n + 1, 1.7E38);
  r.max.assign(n + 1, -1.7E38);
  for (std::size_t i = 0; i < counted; ++i) {
    const std::size_t c = i % n + 1;
    r.min[c] = std::min(r.min[c], r.numbers[i]);
    r.max[c] = std::max(r.max[c], r.numbers[i]);
  }
  // The rows it reports: one less than the complete rows counted, unless the
  // counted numbers stop one short of another row (the file then ended in
  // that row's last number), when it is the complete rows. So a file of L
  // rows reports L - 1 with n >= 2 names, and with one name L when a line
  // break ends it, L - 1 when not.
  const auto complete = static_cast<std::int64_t>(counted / n);
  r.dataRows = counted % n == n - 1 ? complete : complete - 1;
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

  // Rows, and a few past the end that read as zeros: the number the scan
  // left out is read like the others.
  const std::int64_t rowsToRead =
      std::min<std::int64_t>(std::max<std::int64_t>(want.dataRows, 0) + 3, 200);
  for (std::int64_t row = 1; row <= rowsToRead; ++row) {
    Check(row == 1 ? r.FirstRow() : r.NextRow(), "row read");
    for (int c = 1; c <= n; ++c) {
      const auto i = static_cast<std::size_t>((row - 1) * n + (c - 1));
      const double x = i < want.numbers.size() ? want.numbers[i] : 0.0;
      Check(r.Row[c] == x, "row value");
    }
  }
  return 0;
}
