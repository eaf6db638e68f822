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

// The signals that end the program are caught without SA_RESTART, so a
// system call that blocks on a file (a FIFO nobody reads, a full pipe, a
// slow network file system) fails with EINTR when one arrives. The file
// layer then asks here for the ending signal that came (0: none, the call is
// made again) and, when there is one, gives up on the file and throws
// ProgramEnd with the status 128+N, so that the program unwinds to its
// ordinary end. Set once by the program; null where no handler is installed.
inline int (*PendingEndingSignal)() = nullptr;
// A write that failed at the file-size limit (EFBIG) brought its own
// SIGXFSZ, which asks for no end: the failure is the I/O error of the file
// it is. This takes back the end the handler asked for. Set with the above.
inline void (*TakeBackSizeSignal)() = nullptr;

// Who chose a file, which decides how it may be opened.
enum class FileOwner {
  // The program's own files in the working directory: never through a
  // symbolic link, only a regular file, never waiting on a FIFO.
  Program,
  // A file the user named (--record, --transcript, a Save As, a picture, a
  // moved output file). One rule for all of them: a regular file or nothing.
  // A symbolic link, a device, a FIFO, a socket or a folder under the name
  // is refused and left as it is; so is one of the program's own files (see
  // SetProgramFiles) and a file the program has open for writing. The file
  // is made beside the target and put in its place by a rename, so an
  // existing file is replaced whole, never written into, and a second name
  // (hard link) it has keeps the old text.
  User,
};

// The program's own files in the working folder ($CON1, $CON2, $CON3 and
// the lock), by name: no file the user names may be one of them, whether
// it exists yet or not. The names are taken relative to the working folder
// of the moment.
void SetProgramFiles(const std::vector<std::string>& names);

// Why the rule for a user's file refuses `path` as an output; empty when it
// may be written (or replaced).
std::string OutputTargetRefusal(const std::string& path);

class OutputFile {
 public:
  enum class Mode {
    // Created, or emptied when it exists (a user's file: a new, empty file
    // takes the name at once, and is written from then on).
    Create,
    // Appended to; a missing file is an error (the program's files only).
    Append,
    // A user's file written whole: it is written beside the target and put
    // in its place only by a Close that succeeds, so the target keeps its
    // old text until then and whenever anything fails.
    Replace,
  };

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Takes over the other's file, open or not; the other is left closed.
  OutputFile(OutputFile&& other) noexcept;
  // Closes this file first (a failure throws IOError), then takes over the
  // other's.
  OutputFile& operator=(OutputFile&& other);
  // Closes the file without a word (a Replace file is abandoned, its target
  // left as it was); call Close to hear of failures.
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

  // Hands what every open output file holds in its buffer to the system:
  // before every wait for the user and at least once a second of a run, so
  // that a crash or a kill loses at most the last second of the trace and
  // the record, never a finished replication's. A failure throws IOError.
  static void FlushAll();

  // The way out of the program: flushes and closes every open output file.
  // Each failure goes to `report`; none is thrown.
  static void CloseAll(const std::function<void(const IOError&)>& report) noexcept;

 private:
  static constexpr std::size_t BufferSize = std::size_t{1} << 16;

  void writeOut();
  void release() noexcept;
  // Gives the file up: released, closed, and a Replace file's copy beside
  // the target removed.
  void discard() noexcept;
  int openUserFile(const std::string& what, Mode mode);
  static std::string targetRefusal(const std::string& path);
  friend std::string OutputTargetRefusal(const std::string& path);
  void commit();
  void take(OutputFile& other) noexcept;
  [[noreturn]] void fail(const std::string& what, int error);

  std::string path_;
  int fd_ = -1;
  bool regular_ = false;
  // The open file's identity, which no other output may name.
  unsigned long long dev_ = 0, ino_ = 0;
  // A Replace file's copy beside its target, until Close renames it.
  std::string besidePath_;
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
// A copy made whole in memory (a picture, a drawing) written as the user's
// file: beside the target, then put in its place, or not at all. False, with
// the reason in `error`, when it cannot be written.
bool WriteWholeCopy(const std::string& path, std::string_view bytes, std::string* error);
bool OutputFailed();
void ClearFailedOutput();

// Writes "predprey: " + text as one line to the error stream, at once: for
// a failure the run goes on after (memory run out), which the exit status
// does not show.
void WriteErrorLine(const std::string& text);

}  // namespace tarven
