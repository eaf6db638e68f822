#include "interaction/OutputFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "base/Cp1252.h"
#include "base/Errors.h"
#include "interaction/Dialogs.h"
#include "interaction/MessagePump.h"
#include "interaction/StatusWindow.h"
#include "platform/Platform.h"

namespace tarven {

namespace fs = std::filesystem;

void DeleteOutputFiles() {
  for (const char* name : {"$CON1", "$CON2", "$CON3"}) std::remove(name);
}

void CreateOutputWindows() {
  platform().consoles().createConsole(ConsoleId::Standard, ProgramTitle + " Standard Output",
                                      {-3, 129, 706, 553});
  platform().consoles().createConsole(ConsoleId::Trace, ProgramTitle + " Trace Output",
                                      {-3, 89, 706, 553});
  platform().consoles().createConsole(ConsoleId::Report, ProgramTitle + " Report Output",
                                      {-3, 69, 600, 553});
}

void OutputConsoleStart() {
  DeleteOutputFiles();
  CreateOutputWindows();
}

std::vector<std::string> ReadTextLines(const std::string& fileName) {
  const std::string bytes = ReadWholeFile(fileName, FileOwner::Program);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      lines.push_back(cp1252ToUtf8(std::string_view(bytes).substr(start, i - start)));
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < bytes.size()) lines.push_back(cp1252ToUtf8(std::string_view(bytes).substr(start)));
  return lines;
}

void MoveFile(const std::string& from, const std::string& to) {
  // The target follows the rule of every output the user names: a regular
  // file (replaced whole by the rename) or nothing.
  if (std::string why = OutputTargetRefusal(to); !why.empty())
    throw IOError(to, "cannot move there: " + why);
  if (std::rename(from.c_str(), to.c_str()) == 0) return;
  if (errno != EXDEV) throw IOError(to, std::strerror(errno));
  // Another file system: copy, and take the original away only once every
  // byte of the copy is on the other side.
  std::string kind;
  errno = 0;
  const int in = OpenRegularFile(from, FileOwner::Program, &kind);
  if (in < 0)
    throw IOError(from, "cannot open for reading: " +
                            (errno ? std::string(std::strerror(errno)) : "it is " + kind));
  OutputFile out;
  try {
    out.Open(to, OutputFile::Mode::Replace, FileOwner::User);
    std::vector<char> block(std::size_t{1} << 16);
    for (;;) {
      const ssize_t n = ::read(in, block.data(), block.size());
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        throw IOError(from, std::string("cannot read: ") + std::strerror(errno));
      }
      out.Write(std::string_view(block.data(), static_cast<std::size_t>(n)));
    }
    out.Close();
  } catch (...) {
    ::close(in);
    // A torn copy is worth nothing and is abandoned beside the target,
    // which stays as it was; the original is still whole.
    throw;
  }
  ::close(in);
  std::remove(from.c_str());
}

namespace {

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

// The file did not fit in the console: offer to move it elsewhere, then start
// it anew. Whatever the user decides, no text is lost: a cancelled dialog, a
// No to the overwrite question, a target that is the file itself and a rename
// that fails all keep the output file exactly as it was.
void OfferOversizedFile(ConsoleId console, TextFile& file, const std::string& fileName,
                        const std::string& message) {
  ShowWarning(message);
  auto target = platform().dialogs().saveFileDialog("Save As");
  CheckTermination();
  if (!target || target->empty() || sameFile(*target, fileName)) return;
  try {
    // A target the rule refuses (a device, a folder, a link, the lock) is
    // told before any question, and nothing is deleted: a rename replaces
    // a regular file whole, so the old target needs no removing first.
    if (std::string why = OutputTargetRefusal(*target); !why.empty())
      throw IOError(*target, "cannot move there: " + why);
    std::error_code ec;
    if (fs::symlink_status(*target, ec).type() != fs::file_type::not_found &&
        !AskYesNo("File exists, overwite it ?"))
      return;
    MoveFile(fileName, *target);
  } catch (const IOError& e) {
    // The output file stays where it was, whole; the user hears of it, and
    // so does the exit status.
    NoteFailedOutput(e);
    ShowError("Cannot move \"" + fileName + "\" to \"" + *target + "\": " + e.reason());
    return;
  }
  (void)console;
  file.Assign(fileName);
  file.Rewrite();
}

// Whether a file is sure to hold more characters than a console: every line
// of text has at least as many characters as the bytes that end it, so
// there are at least half as many characters as bytes, less one.
bool surelyTooLarge(const std::string& fileName) {
  std::error_code ec;
  const std::uintmax_t bytes = fs::file_size(fileName, ec);
  const std::size_t capacity = platform().consoles().consoleCapacity();
  return !ec && bytes / 2 >= 2 && bytes / 2 - 2 >= capacity;
}

void ShowFile(ConsoleId console, TextFile& file, const std::string& variantName,
              const std::string& fileName, const std::string& tooLarge, bool scrollToEnd) {
  platform().consoles().showConsole(console);
  // A file that cannot fit is not read: the trace of a long run fills
  // gigabytes, and its text would take several times as much memory.
  if (surelyTooLarge(fileName) ||
      !platform().consoles().setConsoleText(console, ReadTextLines(fileName)))
    OfferOversizedFile(console, file, variantName, tooLarge);
  if (scrollToEnd) platform().consoles().scrollConsoleToEnd(console);
  ShowContinue();
}

}  // namespace

void ShowStandardOutput(const std::string& fileName) {
  ShowFile(ConsoleId::Standard, StandardOutputFile, "$CON1", fileName,
           "Output file too large. Save and use WordPad to see it", false);
}

void ShowTraceOutput(const std::string& fileName) {
  ShowFile(ConsoleId::Trace, TraceFile, "$CON2", fileName,
           "Trace file too large. Save and use WordPad to see it", true);
}

void OpenTraceForRun() {
  std::error_code ec;
  TraceFile.Assign(TraceFileName);
  if (!fs::exists(TraceFileName, ec)) {
    TraceFile.Rewrite();
  } else {
    TraceFile.Append();
  }
}

}  // namespace tarven
