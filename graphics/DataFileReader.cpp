#include "graphics/DataFileReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/Cp1252.h"
#include "base/FileIO.h"
#include "base/TextFormat.h"

namespace tarven {

namespace {

constexpr double StartMin = 1.7E38;
constexpr double StartMax = -1.7E38;
// Characters of a bad token shown in a message; more is cut and marked.
constexpr std::size_t ShownTokenLength = 24;

// A bad token as a message can show it: printable, UTF-8, short.
std::string shownToken(const char* begin, const char* end) {
  const std::size_t length = static_cast<std::size_t>(end - begin);
  std::string bytes(begin, std::min(length, ShownTokenLength));
  for (char& c : bytes) {
    const unsigned char u = static_cast<unsigned char>(c);
    // DEL and the bytes the code page leaves undefined would show as
    // invisible control characters.
    if (u == 0x7F || u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D) c = '?';
  }
  std::string shown = cp1252ToUtf8(bytes);
  if (length > ShownTokenLength) shown += "...";
  return shown;
}

}  // namespace

std::string DataFileError::Message() const {
  const std::string f = "\"" + file + "\"";
  auto where = [&] {
    std::string w = " in the data file " + f + ", data row " + std::to_string(row) + ", column " +
                    std::to_string(column);
    if (!columnName.empty()) w += " (" + columnName + ")";
    return w + ": \"" + token + "\"";
  };
  switch (fault) {
    case DataFileFault::None: return "";
    case DataFileFault::CannotOpen:
      return "Cannot open the data file " + f + (reason.empty() ? "" : ": " + reason);
    case DataFileFault::NotRegularFile:
      return "The data file " + f + " is " + reason + ", not a regular file of numbers";
    case DataFileFault::CannotRead:
      return "Cannot read the data file " + f + (reason.empty() ? "" : ": " + reason);
    case DataFileFault::NoHashLine:
      return "The data file " + f + " has no line beginning with \"#\" after its variable names";
    case DataFileFault::NoNames:
      return "The data file " + f + " names no variable before its \"#\" line";
    case DataFileFault::TooManyNames:
      return "The data file " + f + " names more than " + std::to_string(MaxDataColumns) +
             " variables before its \"#\" line";
    case DataFileFault::TooManyRows:
      return "The data file " + f + " has more than " +
             std::to_string(std::numeric_limits<std::int32_t>::max()) + " data rows";
    case DataFileFault::TokenTooLong:
      return "Number longer than " + std::to_string(MaxTokenLength) + " characters" + where();
    case DataFileFault::NotANumber: return "Invalid number" + where();
    case DataFileFault::NumberOutOfRange: return "Number out of range" + where();
  }
  return "";
}

DataFileReader::DataFileReader(std::size_t blockSize)
    : blockSize_(std::max<std::size_t>(blockSize, 128)),
      // Room for a whole block after a kept partial token.
      buf_(blockSize_ + MaxTokenLength + 2) {
  p_ = end_ = buf_.data();
}

DataFileReader::~DataFileReader() { Close(); }

bool DataFileReader::fail(DataFileFault fault, std::int64_t row, int column, const char* tokenBegin,
                          const char* tokenEnd) {
  const int savedErrno = errno;
  error_ = DataFileError{};
  error_.fault = fault;
  error_.file = path_;
  error_.row = row;
  error_.column = column;
  if (column >= 1 && column <= ColumnCount) error_.columnName = Names[column];
  if (tokenBegin) error_.token = shownToken(tokenBegin, tokenEnd);
  if (fault == DataFileFault::CannotOpen || fault == DataFileFault::CannotRead)
    error_.reason = std::strerror(savedErrno ? savedErrno : EIO);
  return false;
}

bool DataFileReader::Open(const std::string& path) {
  Close();
  path_ = path;
  error_ = DataFileError{};
  errno = 0;
  std::string kind;
  const int fd = OpenRegularFile(path, FileOwner::User, &kind);
  if (fd < 0) {
    if (errno != 0) return fail(DataFileFault::CannotOpen);
    fail(DataFileFault::NotRegularFile);
    error_.reason = kind;
    return false;
  }
  file_ = ::fdopen(fd, "rb");
  if (!file_) {
    ::close(fd);
    return fail(DataFileFault::CannotOpen);
  }
  // Reads go straight into our own block buffer.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  resetBuffer(0);
  return true;
}

void DataFileReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  scanned_ = false;
  p_ = end_ = buf_.data();
  eof_ = false;
}

void DataFileReader::resetBuffer(std::int64_t fileOffset) {
  p_ = end_ = buf_.data();
  eof_ = false;
  bufOffset_ = fileOffset;
}

bool DataFileReader::fill(std::size_t want) {
  if (static_cast<std::size_t>(end_ - p_) >= want || eof_) return true;
  // Keep the unread bytes (at most a partial token or line) at the front.
  const std::size_t keep = static_cast<std::size_t>(end_ - p_);
  bufOffset_ += p_ - buf_.data();
  std::memmove(buf_.data(), p_, keep);
  p_ = buf_.data();
  end_ = p_ + keep;
  while (!eof_ && static_cast<std::size_t>(end_ - p_) < want) {
    char* at = buf_.data() + (end_ - buf_.data());
    const std::size_t room = buf_.size() - static_cast<std::size_t>(end_ - buf_.data());
    errno = 0;
    const std::size_t got = std::fread(at, 1, room, file_);
    end_ += got;
    if (got < room) {
      if (std::ferror(file_)) return fail(DataFileFault::CannotRead);
      if (std::feof(file_)) eof_ = true;
    }
  }
  return true;
}

bool DataFileReader::readHeader() {
  ColumnCount = 0;
  for (;;) {
    if (!fill(1)) return false;
    if (p_ == end_) return fail(DataFileFault::NoHashLine);
    const bool hash = *p_ == '#';
    if (!hash && ColumnCount == MaxDataColumns) return fail(DataFileFault::TooManyNames);
    // The first 51 bytes of the line: 50 that count and one to tell a CR
    // that ends the line from a CR inside it.
    std::string raw;
    std::size_t lineLength = 0;
    for (;;) {
      const char* nl = static_cast<const char*>(std::memchr(p_, '\n', end_ - p_));
      const char* stop = nl ? nl : end_;
      const std::size_t part = static_cast<std::size_t>(stop - p_);
      if (!hash && raw.size() < MaxNameLength + 1)
        raw.append(p_, std::min(part, MaxNameLength + 1 - raw.size()));
      lineLength += part;
      p_ = stop;
      if (nl) {
        ++p_;
        break;
      }
      if (!fill(1)) return false;
      if (p_ == end_) break;  // the file ends inside this line
    }
    if (hash) {
      dataOffset_ = bufOffset_ + (p_ - buf_.data());
      return true;
    }
    if (lineLength == raw.size() && !raw.empty() && raw.back() == '\r') raw.pop_back();
    if (raw.size() > MaxNameLength) raw.resize(MaxNameLength);
    Names[++ColumnCount] = cp1252ToUtf8(raw);
  }
}

DataFileReader::Read DataFileReader::badToken(const char* s, std::int64_t row, int column) {
  const char* cap = std::min(end_, s + MaxTokenLength + 1);
  const char* e = s;
  while (e < cap && !isSeparator(*e)) ++e;
  fail(static_cast<std::size_t>(e - s) > MaxTokenLength ? DataFileFault::TokenTooLong
                                                        : DataFileFault::NotANumber,
       row, column, s, e);
  return Read::Fault;
}

DataFileReader::Read DataFileReader::readNumberSlow(double& x, std::int64_t row, int column) {
  for (;;) {
    while (p_ < end_ && isSeparator(*p_)) ++p_;
    if (p_ < end_) break;
    if (eof_) {
      x = 0.0;
      return Read::End;
    }
    if (!fill(1)) return Read::Fault;
  }
  // A whole token (and the byte after it) in the buffer, unless it is too long.
  if (static_cast<std::size_t>(end_ - p_) < MaxTokenLength + 2 && !fill(MaxTokenLength + 2))
    return Read::Fault;
  return convert(x, row, column);
}

DataFileReader::Read DataFileReader::outOfRange(double& x, const char* s, const char* /*from*/,
                                                const char* q, std::int64_t row, int column) {
  // from_chars says so both when the magnitude rounds to infinity and when
  // it rounds to zero although a digit is not zero. Too small is zero, as
  // at a prompt (UnderflowsToZero); too large is no value the file can
  // hold, and drawn as infinity it would be silently wrong.
  if (UnderflowsToZero(std::string_view(s, static_cast<std::size_t>(q - s)), x)) {
    p_ = q;
    return Read::Number;
  }
  fail(DataFileFault::NumberOutOfRange, row, column, s, q);
  return Read::Fault;
}

bool DataFileReader::Scan() {
  scanned_ = false;
  if (!file_) return fail(DataFileFault::CannotRead);
  error_ = DataFileError{};
  errno = 0;
  if (std::fseek(file_, 0, SEEK_SET) != 0) return fail(DataFileFault::CannotRead);
  resetBuffer(0);
  if (!readHeader()) return false;
  const int n = ColumnCount;
  if (n == 0) return fail(DataFileFault::NoNames);
  for (int c = 1; c <= n; ++c) {
    FileMax[c] = StartMax;
    FileMin[c] = StartMin;
  }
  // Rows are counted as they start; a number the file ends on at once is
  // dropped, and the count is corrected at the end for the row that the
  // end of the file broke into.
  std::int64_t rows = 0;
  bool atEnd = false;
  int c = 1;
  do {
    ++rows;
    c = 1;
    while (c <= n && !atEnd) {
      double x;
      if (readNumber(x, rows, c) == Read::Fault) return false;
      if (atFileEnd()) {
        atEnd = true;
      } else {
        if (x > FileMax[c]) FileMax[c] = x;
        if (x < FileMin[c]) FileMin[c] = x;
        ++c;
      }
    }
  } while (!atEnd);
  if (c < n) --rows;
  --rows;
  if (rows > std::numeric_limits<std::int32_t>::max()) return fail(DataFileFault::TooManyRows);
  DataRows = static_cast<std::int32_t>(rows);
  scanned_ = true;
  return true;
}

bool DataFileReader::FirstRow() {
  if (!file_ || !scanned_) {
    errno = EBADF;
    return fail(DataFileFault::CannotRead);
  }
  errno = 0;
  if (std::fseek(file_, static_cast<long>(dataOffset_), SEEK_SET) != 0)
    return fail(DataFileFault::CannotRead);
  std::clearerr(file_);
  resetBuffer(dataOffset_);
  rowNumber_ = 0;
  return NextRow();
}

bool DataFileReader::NextRow() {
  if (!file_ || !scanned_) {
    errno = EBADF;
    return fail(DataFileFault::CannotRead);
  }
  ++rowNumber_;
  for (int c = 1; c <= ColumnCount; ++c)
    if (readNumber(Row[c], rowNumber_, c) == Read::Fault) return false;
  return true;
}

}  // namespace tarven
