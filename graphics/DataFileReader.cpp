#include "graphics/DataFileReader.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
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
  dropKept();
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

namespace {

// A block of `bytes` (a multiple of 2 MB) on a 2 MB boundary, where the
// system may back it with large pages: a file of millions of rows fills
// hundreds of megabytes, and one fault for each 4 KB page of them costs more
// than converting the numbers. Null when it cannot be had.
void* largePageBlock(std::size_t bytes) {
  constexpr std::size_t Large = std::size_t{2} << 20;
  void* at =
      ::mmap(nullptr, bytes + Large, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(at);
  const std::uintptr_t aligned = (start + Large - 1) & ~(Large - 1);
  if (aligned > start) ::munmap(at, aligned - start);
  if (const std::size_t tail = Large - (aligned - start); tail > 0)
    ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

}  // namespace

void DataFileReader::keepSlow(double x) {
  if (!keeping_) return;
  void* block = largePageBlock(KeptBlockValues * sizeof(double));
  if (!block) {
    // No room: the rows will be read from the file again.
    dropKept();
    return;
  }
  try {
    kept_.push_back(static_cast<double*>(block));
  } catch (const std::bad_alloc&) {
    ::munmap(block, KeptBlockValues * sizeof(double));
    dropKept();
    return;
  }
  keepNext_ = static_cast<double*>(block);
  keepEnd_ = keepNext_ + KeptBlockValues;
  *keepNext_++ = x;
}

void DataFileReader::dropKept() {
  for (std::size_t b = givenBack_; b < kept_.size(); ++b)
    ::munmap(kept_[b], KeptBlockValues * sizeof(double));
  kept_.clear();
  kept_.shrink_to_fit();
  keptCount_ = 0;
  keepNext_ = keepEnd_ = nullptr;
  keeping_ = fromKept_ = false;
  nextKept_ = givenBack_ = 0;
}

namespace {

bool stampOf(std::FILE* file, unsigned long long& device, unsigned long long& inode,
             long long& size, long long& seconds, long long& nanoseconds) {
  struct stat st;
  if (::fstat(::fileno(file), &st) != 0) return false;
  device = st.st_dev;
  inode = st.st_ino;
  size = st.st_size;
  seconds = st.st_mtim.tv_sec;
  nanoseconds = st.st_mtim.tv_nsec;
  return true;
}

}  // namespace

bool DataFileReader::fileUnchangedSinceScan() const {
  FileStamp now;
  return stampOf(file_, now.device, now.inode, now.size, now.seconds, now.nanoseconds) &&
         now == scannedStamp_;
}

bool DataFileReader::Scan() {
  scanned_ = false;
  dropKept();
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
  // Every number read is kept, the one the file ends on included: the rows
  // read it (only the count and the ranges drop it).
  keeping_ = stampOf(file_, scannedStamp_.device, scannedStamp_.inode, scannedStamp_.size,
                     scannedStamp_.seconds, scannedStamp_.nanoseconds);
  do {
    ++rows;
    c = 1;
    while (c <= n && !atEnd) {
      double x;
      const Read got = readNumber(x, rows, c);
      if (got == Read::Fault) {
        dropKept();
        return false;
      }
      if (got == Read::Number) keep(x);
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
  if (rows > std::numeric_limits<std::int32_t>::max()) {
    dropKept();
    return fail(DataFileFault::TooManyRows);
  }
  DataRows = static_cast<std::int32_t>(rows);
  scanned_ = true;
  if (keeping_) {
    keptCount_ = kept_.empty() ? 0
                               : (kept_.size() - 1) * KeptBlockValues +
                                     static_cast<std::size_t>(keepNext_ - kept_.back());
    fromKept_ = true;
    // Where the scan left the file: its end, past which rows read as 0.
    nextKept_ = keptCount_;
  }
  keeping_ = false;
  keepNext_ = keepEnd_ = nullptr;
  return true;
}

bool DataFileReader::nextKeptRow() {
  ++rowNumber_;
  const auto n = static_cast<std::size_t>(ColumnCount);
  const std::size_t at = nextKept_ % KeptBlockValues;
  if (nextKept_ + n <= keptCount_ && at + n <= KeptBlockValues) {
    // Almost every row: all of it kept, in one block.
    const double* row = kept_[nextKept_ / KeptBlockValues] + at;
    for (std::size_t c = 0; c < n; ++c) Row[c + 1] = row[c];
    nextKept_ += n;
    if (at + n < KeptBlockValues) return true;
  } else {
    // Past the numbers kept (the end of the file), every number is 0.
    for (int c = 1; c <= ColumnCount; ++c, ++nextKept_)
      Row[c] = nextKept_ < keptCount_
                   ? kept_[nextKept_ / KeptBlockValues][nextKept_ % KeptBlockValues]
                   : 0.0;
  }
  // The blocks the rows have passed are not read again.
  while (givenBack_ < kept_.size() && (givenBack_ + 1) * KeptBlockValues <= nextKept_)
    ::munmap(kept_[givenBack_++], KeptBlockValues * sizeof(double));
  return true;
}

bool DataFileReader::FirstRow() {
  if (!file_ || !scanned_) {
    errno = EBADF;
    return fail(DataFileFault::CannotRead);
  }
  if (fromKept_ && givenBack_ == 0 && fileUnchangedSinceScan()) {
    nextKept_ = 0;
    rowNumber_ = 0;
    return nextKeptRow();
  }
  // The file as it is now, read again.
  dropKept();
  errno = 0;
  if (std::fseek(file_, static_cast<long>(dataOffset_), SEEK_SET) != 0)
    return fail(DataFileFault::CannotRead);
  std::clearerr(file_);
  resetBuffer(dataOffset_);
  rowNumber_ = 0;
  return NextRow();
}

bool DataFileReader::nextRowElsewhere() {
  if (!file_ || !scanned_) {
    errno = EBADF;
    return fail(DataFileFault::CannotRead);
  }
  if (fromKept_) return nextKeptRow();
  ++rowNumber_;
  for (int c = 1; c <= ColumnCount; ++c)
    if (readNumber(Row[c], rowNumber_, c) == Read::Fault) return false;
  return true;
}

}  // namespace tarven
