// predprey: the predator-prey model on the TARVEN run time.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/DesktopModule.h"
#include "app/FolderLock.h"
#include "app/LaunchFolder.h"
#include "app/Session.h"
#include "base/Errors.h"
#include "base/FileIO.h"
#include "base/LargePages.h"
#include "interaction/MessagePump.h"
#include "platform/Platform.h"

using namespace tarven;

// Helper threads of the libraries get small stacks (app/AllocationFailures.cpp).
void SmallThreadStacks() noexcept;

namespace {

const char* UsageText =
    "Usage: predprey [options] [/so]\n"
    "\n"
    "The predator-prey model (RABBITS and FOXES) on the TARVEN simulation run time.\n"
    "Without options it opens its windows and waits for OK in the status window.\n"
    "\n"
    "  /so                 run the basic experiment once, without menus or report\n"
    "  --headless          run without a display; a scripted user answers every wait\n"
    "  --script FILE       answers of the scripted user, one a line\n"
    "  --transcript FILE   write every interaction with the user to FILE\n"
    "  --batch DIR         /so and --headless together; pictures of the graphs go to DIR\n"
    "  --record FILE       write every integration step as rows TIME RABBITS FOXES\n"
    "                      (comma-separated values when FILE ends in .csv)\n"
    "  --new-folder        run in a new folder of its own under the documents folder\n"
    "                      (predprey/DATE TIME/); nothing is written where it starts\n"
    "  --set NAME=VALUE    run with another GROWTH, PREDATION, DEATH, CONVERSION or\n"
    "                      EndTime (0.18, 0.00015, 0.2, 0.0001, 650); repeatable\n"
    "  -h, --help          show this text\n"
    "  --version           show the program's version\n"
    "  -platform NAME      the window system's platform (xcb, wayland, offscreen)\n"
    "On a Wayland session it runs on XWayland unless QT_QPA_PLATFORM or -platform says otherwise.\n"
    "\n"
    "Output files $CON1 (standard output) and $CON2 (trace) are written to the\n"
    "working directory.\n"
    "\n"
    "Exit status:\n"
    "  0       normal end\n"
    "  1       execution error, the display's connection lost, or out of memory\n"
    "  2       input/output error\n"
    "  3       the script does not fit\n"
    "  64      bad options, or no usable display\n"
    "  75      another running instance owns this folder's output files\n"
    "  128+N   ended by signal N\n"
    "\n"
    "See man predprey for the script format, the files written and examples.\n";

// Reads the command line; ends the program for --help, --version and bad
// options.
CommandLine parseOptions(int argc, char** argv) {
  CommandLine c = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
  switch (c.action) {
    case CommandLine::Action::Help: std::fputs(UsageText, stdout); std::exit(0);
    case CommandLine::Action::Version:
      std::printf(
          "predprey %s\n"
          "Copyright (c) 2026 the predprey authors\n"
          "License: MIT <https://opensource.org/licenses/MIT>\n"
          "This is free software: you are free to change and redistribute it.\n"
          "There is NO WARRANTY, to the extent permitted by law.\n",
          TARVEN_VERSION);
      std::exit(0);
    case CommandLine::Action::Error:
      std::fprintf(stderr, "predprey: %s\n(see predprey --help)\n", c.error.c_str());
      std::exit(64);
    case CommandLine::Action::Run: break;
  }
  return c;
}

void onSignal(int sig) { RequestEndBySignal(sig); }

int pendingEndingSignal() { return TerminateRequested ? static_cast<int>(TerminateSignal) : 0; }

void takeBackSizeSignal() {
  if (TerminateSignal == SIGXFSZ) {
    TerminateSignal = 0;
    TerminateRequested = 0;
  }
}

// Every signal that would end the program ends it the same way: the handler
// leaves a request, the next point of message processing unwinds to `main`,
// and every file is flushed and closed. No SA_RESTART: a call that blocks on
// a file (a FIFO nobody reads, a full pipe) fails with EINTR, and the file
// layer unwinds from there (PendingEndingSignal), so a signal ends the
// program whatever it waits on. SIGXFSZ too: a write past the file-size
// limit then fails with EFBIG and is reported as the I/O error it is, naming
// the file. A closed pipe (stderr) is a write error, never a silent death.
// Installed first of all, before any file is touched.
void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ}) sigaction(sig, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  PendingEndingSignal = pendingEndingSignal;
  TakeBackSizeSignal = takeBackSizeSignal;
}

// Whether the program can write in `folder`, asked before anything is
// written there: a temporary file that has no name (where the file system
// makes them) or the access rights. 0, or the system's error.
int cannotWriteIn(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return 0;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

std::string workingFolder() {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  return ec ? std::string(".") : here.string();
}

// The working folder takes the output files and the lock: it is looked at
// before anything is written there, which would otherwise fail at the lock
// with no folder named. 0 to go on, otherwise the exit status.
int checkWorkingFolder() {
  if (const int error = cannotWriteIn(".")) {
    std::fprintf(stderr,
                 "predprey: cannot write in the working folder \"%s\": %s (its output files "
                 "$CON1 and $CON2 and the lock $CON.lock go there)\n",
                 workingFolder().c_str(), std::strerror(error));
    return 2;
  }
  return 0;
}

// The --batch folder takes the graphs' pictures, written only at the end of
// the run: it is made and looked at before the run. 0 to go on, otherwise
// the exit status.
int checkBatchFolder(const CommandLine& options) {
  if (options.batchDir.empty()) return 0;
  std::error_code ec;
  std::filesystem::create_directories(options.batchDir, ec);
  const int error = ec ? ec.value() : cannotWriteIn(options.batchDir);
  if (error == 0) return 0;
  std::fprintf(stderr,
               "predprey: cannot write in the --batch folder \"%s\": %s (the graphs' pictures "
               "go there)\n",
               options.batchDir.c_str(), std::strerror(error));
  return 2;
}

// The folder lock, held for the program's whole life.
FolderLock folderLock;

// The window system's library ends the process with exit() when its
// connection to the display breaks (the X server died or the session ended).
// The windows cannot be destroyed then (they would touch the dead connection
// and crash), but the program's files can still be made whole: this runs
// before the destructors of everything made before it and ends the process
// without them. Outside a session (no platform) an exit is the program's own.
void onExitFromALibrary() {
  if (!hasPlatform()) return;
  std::fputs("predprey: the connection to the display was lost; the output files are closed\n",
             stderr);
  const int status = CloseSessionFiles(1);
  folderLock.Release();
  std::fflush(stderr);
  std::_Exit(status);
}

// The crash guard of start-up, installed before the libraries initialise
// themselves: a library whose own initialisation finds no memory throws
// where nothing can catch it (abort) or crashes, before `main` begins.
// One that ends the process itself (exit) says why in its own words; the
// program adds that it could not start.
bool mainBegan = false;

void exitBeforeMain() {
  if (mainBegan) return;
  static const char line[] =
      "predprey: cannot start: a library failed while starting (out of "
      "memory?)\n";
  (void)!::write(2, line, sizeof line - 1);
}

void guardLibraryStartUp(int, char**, char**) {
  GuardStartUpFromCrashes();
  SmallThreadStacks();
  std::atexit(exitBeforeMain);
}
[[gnu::used,
  gnu::section(".preinit_array")]] void (*const preinitGuard)(int, char**,
                                                              char**) = guardLibraryStartUp;

// Takes the working folder for this program before any file in it is
// touched; 0 to go on, otherwise the exit status. `refusal` gets what ends
// the program.
int takeFolder(FolderLock& lock, std::string& refusal) {
  switch (lock.Acquire()) {
    case FolderLock::State::Held: return 0;
    case FolderLock::State::Busy:
      refusal = FolderBusyMessage(lock.OwnerPid());
      std::fprintf(stderr, "predprey: %s\n", refusal.c_str());
      return 75;
    case FolderLock::State::Unsupported:
      // Refusing to run at all would be worse than running unguarded.
      std::fprintf(stderr,
                   "predprey: the file system of this folder has no locks (%s): nothing keeps "
                   "another predprey from deleting its output files\n",
                   lock.Reason().c_str());
      return 0;
    case FolderLock::State::Failed: break;
  }
  refusal = std::string("I/O error on \"") + OutputFolderLockName + "\": " + lock.Reason();
  std::fprintf(stderr, "predprey: %s\n", refusal.c_str());
  return 2;
}

// A program started from a menu has nobody reading its stderr: an error that
// ends it before its windows open is shown in a box too, where a display is.
int refuse(const CommandLine& options, int& argc, char** argv, const std::string& text,
           int status) {
  if (!options.headless && options.batchDir.empty())
    if (const DesktopFrontend* desktop = LoadDesktopFrontend(nullptr))
      desktop->showErrorBoxOutsideSession(argc, argv, "predprey: " + text);
  return status;
}

}  // namespace

// Memory ran out inside a library after the room kept aside was used up
// (app/AllocationFailures.cpp): the files are made whole and the program
// ends at once, with the documented out-of-memory end.
[[noreturn]] void EndProcessForLackOfMemory() noexcept {
  const int status = EndForLackOfMemory();
  folderLock.Release();
  std::_Exit(status);
}

int main(int argc, char** argv) {
  mainBegan = true;
  installSignalHandlers();
  CommandLine options = parseOptions(argc, argv);
  PutHeapOnLargePages();
  if (options.newFolder) {
    try {
      const std::string folder = EnterNewFolder(options, DocumentsFolder());
      std::printf("predprey: the files of this run are in %s\n", folder.c_str());
      std::fflush(stdout);
    } catch (const IOError& e) {
      const std::string text = std::string("cannot make a folder for this run: ") + e.what();
      std::fprintf(stderr, "predprey: %s\n", text.c_str());
      return refuse(options, argc, argv, text, 2);
    }
  }
  if (int refused = checkWorkingFolder()) return refused;
  // No file the user names may take the place of one of these.
  SetProgramFiles({"$CON1", "$CON2", "$CON3", OutputFolderLockName});
  std::string refusal;
  if (int refused = takeFolder(folderLock, refusal))
    return refuse(options, argc, argv, refusal, refused);
  StartUpHoldsTheLock();
  if (int refused = checkBatchFolder(options)) return refused;
  // A signal that came before the lock was taken ends the program here.
  if (TerminateRequested) return 128 + TerminateSignal;

  std::atexit(onExitFromALibrary);

  return RunSession(options, argc, argv);
}
