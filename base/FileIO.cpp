#include "base/FileIO.h"

#include "base/Cp1252.h"
#include "base/StateRegistry.h"
#include "base/WrittenFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tarven {

namespace {

struct FileIOState {
  // The files open for writing, newest first: each links itself in when it
  // opens and out when it closes, so the list belongs to the files and the
  // reset leaves it alone (their owners' resets close them).
  OutputFile* OpenFiles = nullptr;
  // A copy the user asked for could not be written (NoteFailedOutput).
  bool OutputFailed = false;
  // Every file opened for writing, each once, in the order first opened.
  std::vector<std::string> WrittenFiles;
};

// Constant-initialized, so that files opened while other files' statics are
// made find it ready.
constinit FileIOState FileIO;
const StateRegistration fileIOReset{StateLevel::Base, "FileIOState", [] {
                                      FileIO.OutputFailed = false;
                                      FileIO.WrittenFiles.clear();
                                    }};

std::vector<std::string>& writtenFiles() { return FileIO.WrittenFiles; }

std::string describe(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "a special file";
}

// Why a program file could not be opened, in words better than "Too many
// levels of symbolic links" or "No such device or address".
std::string refusal(const std::string& path, int error) {
  struct stat st;
  if ((error == ELOOP || error == ENXIO) && ::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return "it is a symbolic link, which is not followed";
    if (!S_ISREG(st.st_mode)) return "it is " + describe(st.st_mode) + ", not a regular file";
  }
  return std::strerror(error);
}

// An ending signal interrupted a call on a file: the program ends with the
// signal's status (see PendingEndingSignal). 0 when none came.
int endingSignal() { return PendingEndingSignal ? PendingEndingSignal() : 0; }

[[noreturn]] void endBySignal(int sig) {
  throw ProgramEnd{128 + sig, "ended by signal " + std::to_string(sig)};
}

int openRetrying(const char* path, int flags, mode_t mode = 0) {
  for (;;) {
    const int fd = ::open(path, flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
    if (const int sig = endingSignal()) endBySignal(sig);
  }
}

std::vector<std::string> programFiles;

// `path` with its folder resolved (links, "..", the working folder) and its
// last name kept as written; empty when the folder cannot be resolved (the
// file cannot be made there anyway).
std::string resolvedPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char* real = ::realpath(folder.c_str(), nullptr);
  if (!real) return {};
  std::string out = real;
  std::free(real);
  if (out.back() != '/') out += '/';
  return out + name;
}

std::string lastName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void clearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

}  // namespace

// --- OutputFile --------------------------------------------------------------

OutputFile::OutputFile(OutputFile&& other) noexcept { take(other); }

OutputFile& OutputFile::operator=(OutputFile&& other) {
  if (this != &other) {
    Close();
    take(other);
  }
  return *this;
}

// Takes over the other's fields and, when its file is open, its place among
// the open files.
void OutputFile::take(OutputFile& other) noexcept {
  path_ = std::move(other.path_);
  fd_ = std::exchange(other.fd_, -1);
  regular_ = other.regular_;
  dev_ = other.dev_;
  ino_ = other.ino_;
  besidePath_ = std::move(other.besidePath_);
  other.besidePath_.clear();
  buffer_ = std::move(other.buffer_);
  other.buffer_.clear();
  offset_ = other.offset_;
  wholeUpTo_ = other.wholeUpTo_;
  nextOpen_ = std::exchange(other.nextOpen_, nullptr);
  prevOpen_ = std::exchange(other.prevOpen_, nullptr);
  if (fd_ < 0) return;
  if (prevOpen_) prevOpen_->nextOpen_ = this;
  else FileIO.OpenFiles = this;
  if (nextOpen_) nextOpen_->prevOpen_ = this;
}

OutputFile::~OutputFile() {
  if (!besidePath_.empty()) {
    discard();
    return;
  }
  try {
    Close();
  } catch (...) {
  }
}

void OutputFile::discard() noexcept {
  const int fd = fd_;
  release();
  if (fd >= 0) ::close(fd);
  if (!besidePath_.empty()) ::unlink(besidePath_.c_str());
  besidePath_.clear();
}

void OutputFile::release() noexcept {
  if (prevOpen_) prevOpen_->nextOpen_ = nextOpen_;
  else if (FileIO.OpenFiles == this) FileIO.OpenFiles = nextOpen_;
  if (nextOpen_) nextOpen_->prevOpen_ = prevOpen_;
  nextOpen_ = prevOpen_ = nullptr;
  fd_ = -1;
  buffer_.clear();
}

void OutputFile::fail(const std::string& what, int error) {
  discard();
  throw IOError(path_, what + ": " + std::strerror(error));
}

void SetProgramFiles(const std::vector<std::string>& names) {
  programFiles.clear();
  for (const auto& n : names) programFiles.push_back(resolvedPath(n));
}

// The one rule for a file the user named (see FileOwner::User): the target
// is looked at, then a new file is made beside it, which a rename puts in
// its place (at once for Create, at Close for Replace). A rename never
// writes through what it replaces: a link planted after the look is
// replaced itself, not followed; a folder planted there makes it fail.
std::string OutputFile::targetRefusal(const std::string& path) {
  const std::string name = lastName(path);
  if (name.empty() || name == "." || name == "..") return "it is a folder, not a file";
  struct stat target;
  const bool exists = ::lstat(path.c_str(), &target) == 0;
  if (exists && !S_ISREG(target.st_mode))
    return "it is " + describe(target.st_mode) +
           ", not a regular file; only a regular file is replaced, and this is left as it is";
  const std::string resolved = resolvedPath(path);
  for (const auto& own : programFiles)
    if (!resolved.empty() && resolved == own)
      return "it is one of the program's own files in the working folder, which no other "
             "output may take";
  for (OutputFile* f = FileIO.OpenFiles; f; f = f->nextOpen_)
    if ((exists && f->dev_ == target.st_dev && f->ino_ == target.st_ino) ||
        (!resolved.empty() && resolvedPath(f->path_) == resolved))
      return "the program is writing it already (as \"" + f->path_ + "\")";
  return {};
}

std::string OutputTargetRefusal(const std::string& path) { return OutputFile::targetRefusal(path); }

int OutputFile::openUserFile(const std::string& what, Mode mode) {
  const auto refuse = [&](const std::string& why) { throw IOError(path_, what + ": " + why); };
  if (std::string why = targetRefusal(path_); !why.empty()) refuse(why);
  const std::string name = lastName(path_);
  // Beside the target, under a name nobody else uses: a dot file with the
  // process id, made new (never an existing file, never through a link).
  static unsigned serial = 0;
  const std::size_t slash = path_.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    besidePath_ = folder + "." + name + ".predprey-" + std::to_string(::getpid()) + "-" +
                  std::to_string(++serial);
    fd = openRetrying(besidePath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int error = errno;
    besidePath_.clear();
    refuse(std::strerror(error));
  }
  if (mode == Mode::Replace) return fd;
  if (::rename(besidePath_.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(besidePath_.c_str());
    besidePath_.clear();
    refuse(std::strerror(error));
  }
  besidePath_.clear();
  return fd;
}

// A Replace file, written whole and on disk, takes its target's place. The
// target is looked at again: what was planted there since the file was
// opened is not replaced (a rename would replace a link or a node itself).
void OutputFile::commit() {
  struct stat target;
  if (::lstat(path_.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
    ::unlink(besidePath_.c_str());
    besidePath_.clear();
    throw IOError(path_, "cannot replace: it is " + describe(target.st_mode) +
                             " now, not a regular file; it is left as it is");
  }
  if (::rename(besidePath_.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    ::unlink(besidePath_.c_str());
    besidePath_.clear();
    throw IOError(path_, std::string("cannot replace: ") + std::strerror(error));
  }
  besidePath_.clear();
}

void OutputFile::Open(const std::string& path, Mode mode, FileOwner owner) {
  if (IsOpen()) Close();
  path_ = path;
  regular_ = false;
  const std::string what = mode == Mode::Append ? "cannot open for appending" : "cannot create";
  if (path.empty()) fail(what, ENOENT);
  const bool own = owner == FileOwner::Program;
  if (own && mode == Mode::Replace) fail(what, EINVAL);
  if (!own && mode == Mode::Append) fail(what, EINVAL);
  // A program file is emptied only once it is known to be the program's
  // own: a regular file with no other name (a planted hard link is another
  // file's second name), owned by the user who runs the program.
  int flags = O_WRONLY | O_CLOEXEC | (mode == Mode::Create ? O_CREAT : O_APPEND);
  flags |= O_NOFOLLOW | O_NONBLOCK;
  const int fd = own ? openRetrying(path.c_str(), flags, 0666) : openUserFile(what, mode);
  if (fd < 0) {
    const int error = errno;
    throw IOError(path_, what + ": " + refusal(path, error));
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    fail(what, error);
  }
  regular_ = S_ISREG(st.st_mode);
  if (own && !regular_) {
    ::close(fd);
    throw IOError(path_, what + ": it is " + describe(st.st_mode) + ", not a regular file");
  }
  if (own && st.st_nlink > 1) {
    ::close(fd);
    throw IOError(path_, what + ": it has other names (hard links), which are not written");
  }
  if (own && st.st_uid != ::geteuid()) {
    ::close(fd);
    throw IOError(path_, what + ": it belongs to another user, and is not written");
  }
  if (own && mode == Mode::Create && st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    fail(what, error);
  }
  clearNonBlocking(fd);
  fd_ = fd;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  offset_ = regular_ && mode == Mode::Append ? static_cast<long long>(st.st_size) : 0;
  wholeUpTo_ = offset_;
  buffer_.reserve(BufferSize);
  prevOpen_ = nullptr;
  nextOpen_ = FileIO.OpenFiles;
  if (FileIO.OpenFiles) FileIO.OpenFiles->prevOpen_ = this;
  FileIO.OpenFiles = this;
  std::vector<std::string>& written = writtenFiles();
  if (std::find(written.begin(), written.end(), path) == written.end()) written.push_back(path);
}

void OutputFile::Write(std::string_view bytes) {
  if (!IsOpen()) fail("file not open for writing", EBADF);
  buffer_.append(bytes);
  if (buffer_.size() >= BufferSize) writeOut();
}

void OutputFile::Flush() {
  if (IsOpen()) writeOut();
}

void OutputFile::writeOut() {
  std::size_t done = 0;
  int error = 0;
  int signal = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      // Blocked (a full pipe, a FIFO nobody reads) until a signal came.
      signal = endingSignal();
      if (signal == 0) continue;
      error = EINTR;
      break;
    } else {
      error = n < 0 ? errno : EIO;
      if (error == EFBIG && TakeBackSizeSignal) TakeBackSizeSignal();
      break;
    }
  }
  // memrchr: a picture's megabytes hold few line ends or none, and a
  // byte-by-byte search backwards cost more than writing them.
  if (const void* lastLineEnd = done ? ::memrchr(buffer_.data(), '\n', done) : nullptr)
    wholeUpTo_ = offset_ + (static_cast<const char*>(lastLineEnd) - buffer_.data()) + 1;
  offset_ += static_cast<long long>(done);
  if (error == 0) {
    buffer_.clear();
    return;
  }
  // Whatever got through of the line the failure cut is taken back: the
  // file ends with its last whole line. Shrinking is allowed past the
  // file-size limit and frees room on a full disk.
  if (regular_ && offset_ > wholeUpTo_) {
    int r;
    do r = ::ftruncate(fd_, static_cast<off_t>(wholeUpTo_));
    while (r != 0 && errno == EINTR);
  }
  if (signal != 0) {
    // The rest of the buffer is given up: the program ends now, as the
    // signal asked, and this file is closed with its whole lines.
    discard();
    endBySignal(signal);
  }
  fail("cannot write", error);
}

void OutputFile::Close() {
  if (!IsOpen()) return;
  writeOut();
  // A copy that replaces a file is on the disk before it takes the name.
  if (!besidePath_.empty() && ::fsync(fd_) != 0 && errno != EINVAL) fail("cannot write", errno);
  const int fd = fd_;
  release();
  // Linux releases the descriptor even when close reports an error; the
  // error (EIO, ENOSPC on a network file system) still means lost data.
  if (::close(fd) != 0 && errno != EINTR) fail("cannot close", errno);
  if (!besidePath_.empty()) commit();
}

void OutputFile::FlushAll() {
  // A failing file leaves the list; the next one is taken before.
  for (OutputFile* f = FileIO.OpenFiles; f;) {
    OutputFile* next = f->nextOpen_;
    if (!f->buffer_.empty()) f->writeOut();
    f = next;
  }
}

void OutputFile::CloseAll(const std::function<void(const IOError&)>& report) noexcept {
  while (FileIO.OpenFiles) {
    OutputFile* f = FileIO.OpenFiles;
    try {
      f->Close();
    } catch (const IOError& e) {
      try {
        report(e);
      } catch (...) {
      }
    } catch (...) {
    }
    if (FileIO.OpenFiles == f) f->release();  // never loop on a file that would not close
  }
}

// --- reading -------------------------------------------------------------------

int OpenRegularFile(const std::string& path, FileOwner owner, std::string* kind) {
  const bool follow = owner == FileOwner::User;
  // Look before opening: opening some devices already does something.
  struct stat st;
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    if (kind) *kind = describe(st.st_mode);
    errno = 0;
    return -1;
  }
  // The file may have been replaced since: the descriptor is what counts.
  const int fd =
      openRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    if (!follow && errno == ELOOP && kind) {
      *kind = "a symbolic link";
      errno = 0;
    }
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = errno;
    ::close(fd);
    if (kind) *kind = describe(st.st_mode);
    errno = S_ISREG(st.st_mode) ? error : 0;
    return -1;
  }
  clearNonBlocking(fd);
  return fd;
}

std::string ReadWholeFile(const std::string& path, FileOwner owner) {
  int fd;
  if (owner == FileOwner::Program) {
    std::string kind;
    errno = 0;
    fd = OpenRegularFile(path, owner, &kind);
    if (fd < 0) {
      const int error = errno;
      throw IOError(path, "cannot open for reading: " +
                              (error ? std::string(std::strerror(error))
                                     : "it is " + kind + ", not a regular file"));
    }
  } else {
    fd = openRetrying(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      throw IOError(path, std::string("cannot open for reading: ") + std::strerror(errno));
  }
  std::string bytes;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    bytes.reserve(static_cast<std::size_t>(st.st_size));
  char block[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n > 0) {
      bytes.append(block, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      const int error = errno;
      ::close(fd);
      throw IOError(path, std::string("cannot read: ") + std::strerror(error));
    } else if (const int sig = endingSignal()) {
      ::close(fd);
      endBySignal(sig);
    }
  }
  ::close(fd);
  return bytes;
}

// --- failed copies ----------------------------------------------------------------

void NoteFailedOutput(const IOError& error) {
  FileIO.OutputFailed = true;
  std::fprintf(stderr, "predprey: %s\n", error.what());
}

bool OutputFailed() { return FileIO.OutputFailed; }

void WriteErrorLine(const std::string& text) {
  std::fprintf(stderr, "predprey: %s\n", text.c_str());
  std::fflush(stderr);
}
void ClearFailedOutput() { FileIO.OutputFailed = false; }

const std::vector<std::string>& WrittenFiles() { return writtenFiles(); }
void ForgetWrittenFiles() { writtenFiles().clear(); }

bool WriteConsoleCopy(const std::string& path, const std::vector<std::string>& lines,
                      std::string* error) {
  OutputFile file;
  try {
    file.Open(path, OutputFile::Mode::Replace, FileOwner::User);
    for (const auto& l : lines) {
      file.Write(utf8ToCp1252(l));
      file.Write("\r\n");
    }
    file.Close();
    return true;
  } catch (const IOError& e) {
    if (error) *error = e.reason();
    return false;
  }
}

bool WriteWholeCopy(const std::string& path, std::string_view bytes, std::string* error) {
  OutputFile file;
  try {
    file.Open(path, OutputFile::Mode::Replace, FileOwner::User);
    file.Write(bytes);
    file.Close();
    return true;
  } catch (const IOError& e) {
    if (error) *error = e.reason();
    return false;
  }
}

}  // namespace tarven
