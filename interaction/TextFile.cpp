/*
 * Writes the program's own text files through OutputFile. UTF-8 is converted to Windows-1252 only
 * when a string holds a byte at or above 0x80, and every line ends with CR LF.
 */
#include "interaction/TextFile.h"

#include <cerrno>
#include <cstring>

#include "base/Cp1252.h"
#include "base/Errors.h"

namespace tarven {

namespace {
bool isAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}
}  // namespace

// The message has the form "what: system reason", with "(unassigned)" in place of the file name
// when no name was assigned.
void TextFile::fail(const char* what, int error) const {
  throw IOError(name_.empty() ? std::string("(unassigned)") : name_,
                std::string(what) + ": " + std::strerror(error));
}

void TextFile::Assign(const std::string& name) { name_ = name; }

void TextFile::Rewrite() {
  // A missing name is reported as ENOENT before any attempt to open.
  if (name_.empty()) fail("cannot create", ENOENT);
  file_.Open(name_, OutputFile::Mode::Create, FileOwner::Program);
}

void TextFile::Append() {
  if (name_.empty()) fail("cannot open for appending", ENOENT);
  file_.Open(name_, OutputFile::Mode::Append, FileOwner::Program);
}

void TextFile::Close() { file_.Close(); }

void TextFile::Write(std::string_view s) {
  if (!file_.IsOpen()) fail("file not open for writing", EBADF);
  // Pure ASCII bytes are the same in both encodings, so such text skips the conversion.
  if (isAscii(s)) file_.Write(s);
  else file_.Write(utf8ToCp1252(s));
}

void TextFile::WriteLn(std::string_view s) {
  Write(s);
  file_.Write("\r\n");
}

void TextFile::Flush() { file_.Flush(); }

}  // namespace tarven
