#pragma once
// A text-file variable of the run time: assigned to a name, then created,
// appended to, written line by line and closed. Text is UTF-8 inside the
// program and Windows-1252 with CR LF line ends on disk. Every operation
// checks its result; a failure throws IOError naming the file and the
// system's reason. These are the program's own files in the working
// directory: they are never opened through a symbolic link or when they are
// not regular files (see OutputFile).

#include <string>
#include <string_view>

#include "base/FileIO.h"

namespace tarven {

class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  // Assigning closes the file first (a failure throws IOError).
  TextFile(TextFile&&) noexcept = default;
  TextFile& operator=(TextFile&&) = default;
  ~TextFile() = default;

  void Assign(const std::string& name);
  const std::string& Name() const { return name_; }
  // Creates the file empty (an existing one is emptied) and opens it for writing.
  void Rewrite();
  // Opens for appending; an open file is closed first. A missing file is an
  // I/O error, as with any text file opened for appending.
  void Append();
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }

  void Write(std::string_view utf8);
  void WriteLn(std::string_view utf8 = {});
  // Everything written so far reaches the disk.
  void Flush();

 private:
  [[noreturn]] void fail(const char* what, int error) const;

  std::string name_;
  OutputFile file_;
};

}  // namespace tarven
