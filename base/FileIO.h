#pragma once
// Files on disk, written so that no row is ever lost or torn without a word.
//
// Every output file of the program goes through OutputFile: its own buffer,
// written with write(2), every write, flush and close checked. A write that
// fails part-way (disk full, the file-size limit) cuts the file back to its
// last whole line, so what stays on disk is always whole lines, and the
// failure is an IOError naming the file. On the way out of the program,
// OutputFile::CloseAll flushes and closes whatever is still open and hands
// each failure to the caller to report.
//
// Files the program makes itself in the working directory ("$CON1", "$CON2")
// are reopened many times while it runs. They are opened without following a
// symbolic link and only when they are regular files, so that a link or a
// FIFO planted in their place can neither redirect the program's writes to
// another file nor make it wait for ever.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"

namespace tarven {

// Who chose a file, which decides how it may be opened.
enum class FileOwner {
  // The program's own files in the working directory: never through a
  // symbolic link, only a regular file, never waiting on a FIFO.
  Program,
  // A file the user named (--record, --transcript, a Save As target): opened
  // as a shell redirection would open it, so /dev/stdout or a pipe works.
  User,
};

class OutputFile {
 public:
  enum class Mode {
    Create,  // created, or emptied when it exists
    Append,  // appended to; a missing file is an error
  };

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Takes over the other's file, open or not; the other is left closed.
  OutputFile(OutputFile&& other) noexcept;
  // Closes this file first (a failure throws IOError), then takes over the
  // other's.
  OutputFile& operator=(OutputFile&& other);
  // Closes the file without a word; call Close to hear of failures.
  ~OutputFile();

  void Open(const std::string& path, Mode mode, FileOwner owner);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  // Whether the file last opened is a regular file (not a device or a pipe),
  // still known after it was closed.
  bool IsRegularFile() const { return regular_; }

  void Write(std::string_view bytes);
  // Everything written so far is handed to the system.
  void Flush();
  // Flushes and closes. A file that failed before closes without a second
  // report: its failure has already been thrown.
  void Close();

  // The way out of the program: flushes and closes every open output file.
  // Each failure goes to `report`; none is thrown.
  static void CloseAll(const std::function<void(const IOError&)>& report) noexcept;

 private:
  static constexpr std::size_t BufferSize = std::size_t{1} << 16;

  void writeOut();
  void release() noexcept;
  void take(OutputFile& other) noexcept;
  [[noreturn]] void fail(const std::string& what, int error);

  std::string path_;
  int fd_ = -1;
  bool regular_ = false;
  std::string buffer_;
  long long offset_ = 0;            // where the buffer's first byte goes in the file
  long long wholeUpTo_ = 0;         // end of the last whole line known to be on disk
  OutputFile* nextOpen_ = nullptr;  // the open files, for CloseAll
  OutputFile* prevOpen_ = nullptr;
};

// Opens a file for reading without waiting for anything: a FIFO, a device
// or a folder is not read at all. Returns the descriptor; -1 with errno set
// when the file cannot be opened; -1 with errno 0 and `*kind` naming what the
// file is ("a folder", "a character device", ...) when it is not a regular
// file. The check is made on the descriptor itself, so a file replaced
// between the check and the reading cannot slip through.
int OpenRegularFile(const std::string& path, FileOwner owner, std::string* kind);

// The whole of a file as bytes. A program file must be a regular file; a
// user's file may be a pipe (a script given as <(...)), but not a folder.
std::string ReadWholeFile(const std::string& path, FileOwner owner);

// A copy the user asked for (Save As, a picture, a moved output file) could
// not be written. The run goes on, but the failure is written to the error
// stream at once, and the program's exit status says it.
void NoteFailedOutput(const IOError& error);
// A console's Save As: its lines in the output files' code page, each ended
// by CR LF, replacing a file of that name. False, with the reason in `error`,
// when the file cannot be written.
bool WriteConsoleCopy(const std::string& path, const std::vector<std::string>& lines,
                      std::string* error);
bool OutputFailed();
void ClearFailedOutput();

// Writes "predprey: " + text as one line to the error stream, at once: for
// a failure the run goes on after (memory run out), which the exit status
// does not show.
void WriteErrorLine(const std::string& text);

}  // namespace tarven
