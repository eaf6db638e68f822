/*
 * Implements TextFile over C stdio. openWith opens the assigned name with a 64 KiB full buffer and
 * puts the object at the head of a file-local doubly linked list of open files; Close and the
 * destructor unlink it, and FlushAll empties the list. Write converts non-ASCII UTF-8 to
 * Windows-1252, and WriteLn adds CR LF. Each failure throws IOError through fail.
 */
#include "windows/TextFile.h"

#include <cerrno>
#include <cstring>

#include "kernel/Termination.h"
#include "platform/Cp1252.h"

namespace tarven {

namespace {
// Head of the open-files list, with the most recently opened file first.
TextFile* openFiles = nullptr;

bool isAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}
}  // namespace

TextFile::~TextFile() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
    if (prevOpen_) prevOpen_->nextOpen_ = nextOpen_;
    else openFiles = nextOpen_;
    if (nextOpen_) nextOpen_->prevOpen_ = prevOpen_;
  }
}

void TextFile::fail(const char* what) const {
  // errno is zeroed before each checked call so that no earlier error is reported; a zero errno
  // becomes EIO, so a reason is always given.
  std::string reason = std::strerror(errno ? errno : EIO);
  throw IOError(name_.empty() ? std::string("(unassigned)") : name_,
                std::string(what) + ": " + reason);
}

void TextFile::Assign(const std::string& name) { name_ = name; }

void TextFile::openWith(const char* mode, const char* what) {
  // Closing first keeps the object from being linked into the list twice.
  if (file_) Close();
  errno = 0;
  if (name_.empty()) {
    errno = ENOENT;
    fail(what);
  }
  file_ = std::fopen(name_.c_str(), mode);
  if (!file_) fail(what);
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  prevOpen_ = nullptr;
  nextOpen_ = openFiles;
  if (openFiles) openFiles->prevOpen_ = this;
  openFiles = this;
}

void TextFile::Rewrite() { openWith("wb", "cannot create"); }

void TextFile::Append() {
  if (file_) Close();
  errno = 0;
  // The name is probed in read mode because "ab" would create a missing file.
  if (std::FILE* probe = std::fopen(name_.c_str(), "rb")) {
    std::fclose(probe);
  } else {
    fail("cannot open for appending");
  }
  openWith("ab", "cannot open for appending");
}

void TextFile::Close() {
  if (!file_) return;
  std::FILE* f = file_;
  file_ = nullptr;
  if (prevOpen_) prevOpen_->nextOpen_ = nextOpen_;
  else openFiles = nextOpen_;
  if (nextOpen_) nextOpen_->prevOpen_ = prevOpen_;
  nextOpen_ = prevOpen_ = nullptr;
  errno = 0;
  // A write error buffered in the stream also counts as a failure to close.
  bool failed = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || failed) fail("cannot close");
}

void TextFile::Write(std::string_view s) {
  if (!file_) {
    errno = EBADF;
    fail("file not open for writing");
  }
  if (s.empty()) return;
  errno = 0;
  std::size_t n;
  // ASCII bytes are the same in both encodings, so they are written unconverted.
  if (isAscii(s)) {
    n = std::fwrite(s.data(), 1, s.size(), file_);
    if (n != s.size()) fail("cannot write");
  } else {
    std::string bytes = utf8ToCp1252(s);
    n = std::fwrite(bytes.data(), 1, bytes.size(), file_);
    if (n != bytes.size()) fail("cannot write");
  }
}

void TextFile::WriteLn(std::string_view s) {
  Write(s);
  // Write returns early on an empty string, so the open check is repeated before the line end.
  if (!file_) {
    errno = EBADF;
    fail("file not open for writing");
  }
  if (std::fwrite("\r\n", 1, 2, file_) != 2) fail("cannot write");
}

void TextFile::Flush() {
  if (!file_) return;
  errno = 0;
  if (std::fflush(file_) != 0) fail("cannot write");
}

void TextFile::FlushAll() noexcept {
  // Pops the head on each pass and ignores fclose results; the links are cleared so that the
  // destructors later do nothing.
  while (openFiles) {
    TextFile* f = openFiles;
    openFiles = f->nextOpen_;
    if (openFiles) openFiles->prevOpen_ = nullptr;
    std::fclose(f->file_);
    f->file_ = nullptr;
    f->nextOpen_ = f->prevOpen_ = nullptr;
  }
}

}  // namespace tarven
