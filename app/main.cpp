// predprey: the predator-prey model on the TARVEN run time.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/StepRecorder.h"
#include "base/Errors.h"
#include "graphics/Plotter.h"
#include "model/PredPrey.h"
#include "platform/ScriptedUser.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/qt/QtPlatformFactory.h"
#include "platform/raster/OffscreenGui.h"
#include "run/MainLoop.h"
#include "windows/Dialogs.h"
#include "windows/FolderLock.h"
#include "windows/MessagePump.h"
#include "windows/OutputFiles.h"
#include "windows/StatusWindow.h"

using namespace tarven;

namespace {

const char* kUsage =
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
    "  -h, --help          show this text\n"
    "  --version           show the program's version\n"
    "On a Wayland session it runs on XWayland unless QT_QPA_PLATFORM or -platform says otherwise.\n"
    "\n"
    "Output files $CON1 (standard output) and $CON2 (trace) are written to the\n"
    "working directory.\n"
    "\n"
    "Exit status:\n"
    "  0       normal end\n"
    "  1       execution error\n"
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
    case CommandLine::Action::Help:
      std::fputs(kUsage, stdout);
      std::exit(0);
    case CommandLine::Action::Version:
      std::printf("predprey %s\n", TARVEN_VERSION);
      std::exit(0);
    case CommandLine::Action::Error:
      std::fprintf(stderr, "predprey: %s\n(see predprey --help)\n", c.error.c_str());
      std::exit(64);
    case CommandLine::Action::Run:
      break;
  }
  return c;
}

void onSignal(int sig) {
  TerminateSignal = sig;
  TerminateRequested = 1;
}

// Every signal that would end the program ends it the same way: the handler
// leaves a request, the next point of message processing unwinds to `main`,
// and every file is flushed and closed. SIGXFSZ too: a write past the
// file-size limit then fails with EFBIG and is reported as the I/O error it
// is. A closed pipe (stderr, a --record to /dev/stdout) is a write error,
// never a silent death.
void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ}) sigaction(sig, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

void reportIOError(const IOError& e) { std::fprintf(stderr, "predprey: %s\n", e.what()); }

// Flushes and closes every file the program wrote, whatever the way out. A
// failure is reported naming the file and makes the status 2, unless the
// program already ends with an error of its own: a normal end or a signal
// promises complete files, and that promise is broken.
int closeFiles(int status) {
  bool failed = false;
  try {
    FinishRecording();
  } catch (const IOError& e) {
    reportIOError(e);
    failed = true;
  }
  OutputFile::CloseAll([&](const IOError& e) {
    reportIOError(e);
    failed = true;
  });
  if (failed && (status == 0 || status >= 128)) status = 2;
  // A copy the user asked for (Save As, a picture) failed earlier; it was
  // reported then, and the run went on.
  if (OutputFailed() && status == 0) status = 2;
  return status;
}

// Takes the working folder for this program before any file in it is
// touched; 0 to go on, otherwise the exit status.
int takeFolder(FolderLock& lock) {
  switch (lock.Acquire()) {
    case FolderLock::State::Held:
      return 0;
    case FolderLock::State::Busy:
      std::fprintf(stderr, "predprey: %s\n", FolderBusyMessage(lock.OwnerPid()).c_str());
      return 75;
    case FolderLock::State::Unsupported:
      // Refusing to run at all would be worse than running unguarded.
      std::fprintf(stderr,
                   "predprey: the file system of this folder has no locks (%s): nothing keeps "
                   "another predprey from deleting its output files\n",
                   lock.Reason().c_str());
      return 0;
    case FolderLock::State::Failed:
      break;
  }
  std::fprintf(stderr, "predprey: I/O error on \"%s\": %s\n", OutputFolderLockName,
               lock.Reason().c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine options = parseOptions(argc, argv);
  ProgramTitle = ProgramTitleFromPath(argv[0]);
  // Held until the program ends, however it ends.
  static FolderLock folderLock;
  if (int refused = takeFolder(folderLock)) return refused;

  installSignalHandlers();

  int status = 0;
  try {
    std::unique_ptr<ScriptedUser> user =
        options.script.empty() ? std::make_unique<ScriptedUser>()
                               : ScriptedUser::fromFile(options.script);
    if (!options.transcript.empty()) user->openTranscript(options.transcript);

    std::vector<std::string> args = options.positional;
    const bool batch = !options.batchDir.empty();
    if (batch) {
      args.insert(args.begin(), "/so");
      BatchPictureDir = options.batchDir;
    }
    std::unique_ptr<Platform> p;
    std::string noDisplay;
    if (!options.headless && !batch) p = CreateQtPlatform(argc, argv, std::move(user), &noDisplay);
    if (!p) {
      if (!options.headless && !batch) {
        std::fprintf(stderr, "predprey: %s; use --headless or --batch DIR\n", noDisplay.c_str());
        return 64;
      }
      EnsureOffscreenGuiApplication(argc, argv);
      p = std::make_unique<HeadlessPlatform>(std::move(user));
    }
    setPlatform(std::move(p));

    InstallPredPreyModel();
    if (!options.record.empty()) StartRecording(options.record);
    RunProgram(args);
  } catch (const ProgramEnd& end) {
    status = end.status;
    if (!end.reason.empty()) std::fprintf(stderr, "predprey: %s\n", end.reason.c_str());
  } catch (const IOError& e) {
    reportIOError(e);
    // Whatever else was written is on disk before the box waits for a person.
    status = closeFiles(2);
    try {
      if (hasPlatform()) ShowError(std::string("Input/output error: ") + e.what());
    } catch (...) {
    }
  } catch (const ScriptError& e) {
    status = 3;
    std::fprintf(stderr, "predprey: %s\n", e.what());
  } catch (const std::exception& e) {
    status = 1;
    std::fprintf(stderr, "predprey: %s\n", e.what());
  }
  status = closeFiles(status);
  setPlatform(nullptr);
  return status;
}
