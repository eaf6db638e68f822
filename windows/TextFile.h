#pragma once
// A text-file variable of the run time: assigned to a name, then created,
// appended to, written line by line and closed. Text is UTF-8 inside the
// program and Windows-1252 with CR LF line ends on disk. Every operation
// checks its result; a failure throws IOError naming the file and the
// system's reason.

#include <cstdio>
#include <string>
#include <string_view>

namespace tarven {

class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  void Assign(const std::string& name);
  const std::string& Name() const { return name_; }
  // Creates the file empty (an existing one is emptied) and opens it for writing.
  void Rewrite();
  // Opens for appending; an open file is closed first. A missing file is an
  // I/O error, as with any text file opened for appending.
  void Append();
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  void Write(std::string_view utf8);
  void WriteLn(std::string_view utf8 = {});
  // Everything written so far reaches the disk.
  void Flush();

  // Closes every open text file, ignoring errors: the last word on the way
  // out of the program after a fatal error or a signal.
  static void FlushAll() noexcept;

 private:
  [[noreturn]] void fail(const char* what) const;
  void openWith(const char* mode, const char* what);

  std::string name_;
  std::FILE* file_ = nullptr;
  TextFile* nextOpen_ = nullptr;  // list of open files, for FlushAll
  TextFile* prevOpen_ = nullptr;
};

}  // namespace tarven
