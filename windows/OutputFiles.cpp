/*
 * Manages the console output files. At start it deletes them and opens their windows. To show a
 * file, it reads its lines into the console, and when the console refuses the text it offers to
 * move the file away and start it anew. ReadTextLines decodes each line from code page 1252 to
 * UTF-8, and ShowFile hands the lines to the platform console and calls OfferOversizedFile on
 * refusal.
 */
#include "windows/OutputFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kernel/Termination.h"
#include "platform/Cp1252.h"
#include "platform/Platform.h"
#include "windows/Dialogs.h"
#include "windows/MessagePump.h"
#include "windows/StatusWindow.h"

namespace tarven {

namespace fs = std::filesystem;

void DeleteOutputFiles() {
  for (const char* name : {"$CON1", "$CON2", "$CON3"}) std::remove(name);
}

void CreateOutputWindows() {
  platform().createConsole(ConsoleId::Standard, ProgramTitle + " Standard Output",
                           {-3, 129, 706, 553});
  platform().createConsole(ConsoleId::Trace, ProgramTitle + " Trace Output", {-3, 89, 706, 553});
  platform().createConsole(ConsoleId::Report, ProgramTitle + " Report Output", {-3, 69, 600, 553});
}

void OutputConsoleStart() {
  DeleteOutputFiles();
  CreateOutputWindows();
}

std::vector<std::string> ReadTextLines(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    // Keeps the errno the failed open left, and falls back to ENOENT when none was set, so the
    // message always carries a reason.
    errno = errno ? errno : ENOENT;
    throw IOError(fileName, std::string("cannot open for reading: ") + std::strerror(errno));
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string bytes = buffer.str();
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A line ends at CR, at LF or at a CR LF pair counted once: "a\r\nb\n" gives "a" and "b",
    // while "a\n\nb" gives an empty line between them.
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      lines.push_back(cp1252ToUtf8(std::string_view(bytes).substr(start, i - start)));
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // A last line without a terminator is kept, and a file ending in a terminator adds no empty line
  // after it.
  if (start < bytes.size()) lines.push_back(cp1252ToUtf8(std::string_view(bytes).substr(start)));
  return lines;
}

namespace {

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  // Existing files are compared by identity, so links and other spellings of one path match;
  // otherwise the normalized paths are compared.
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
  auto target = platform().saveFileDialog("Save As");
  CheckTermination();
  if (!target || target->empty() || sameFile(*target, fileName)) return;
  std::error_code ec;
  if (fs::exists(*target, ec)) {
    if (!AskYesNo("File exists, overwite it ?")) return;
    // The old target is removed only after a Yes, and the rename below then puts the output file
    // in its place.
    std::remove(target->c_str());
  }
  errno = 0;
  if (std::rename(fileName.c_str(), target->c_str()) != 0) {
    std::string reason = std::strerror(errno);
    ShowError("Cannot move \"" + fileName + "\" to \"" + *target + "\": " + reason);
    return;
  }
  (void)console;
  // Only after a successful move is the file reassigned to its name and started empty.
  file.Assign(fileName);
  file.Rewrite();
}

void ShowFile(ConsoleId console, TextFile& file, const std::string& variantName,
              const std::string& fileName, const std::string& tooLarge, bool scrollToEnd) {
  platform().showConsole(console);
  // When the console does not take the lines, the offer works on the variant name ($CON1 or $CON2)
  // passed in.
  if (!platform().setConsoleText(console, ReadTextLines(fileName)))
    OfferOversizedFile(console, file, variantName, tooLarge);
  if (scrollToEnd) platform().scrollConsoleToEnd(console);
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
  // A trace file left from before is extended rather than emptied.
  if (!fs::exists(TraceFileName, ec)) {
    TraceFile.Rewrite();
  } else {
    TraceFile.Append();
  }
}

void CloseOutputFilesQuietly() noexcept { TextFile::FlushAll(); }

}  // namespace tarven
