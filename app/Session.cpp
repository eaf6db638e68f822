#include "app/Session.h"

#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/StepRecorder.h"
#include "base/Errors.h"
#include "base/FileIO.h"
#include "base/MemoryReserve.h"
#include "graphics/Plotter.h"
#include "kernel/SimState.h"
#include "model/PredPrey.h"
#include "platform/ScriptedUser.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/qt/QtPlatformFactory.h"
#include "platform/raster/OffscreenGui.h"
#include "platform/raster/RasterSurface.h"
#include "run/MainLoop.h"
#include "windows/Dialogs.h"
#include "windows/FolderLock.h"
#include "windows/StatusWindow.h"

namespace tarven {

namespace {

// The first file that could not be written or closed at the end, for the
// box that tells a person at the display.
std::string failedAtClose;

void reportIOError(const IOError& e) { std::fprintf(stderr, "predprey: %s\n", e.what()); }

// Memory ran out where the program cannot do without it. Its files are
// closed by now; the message is made without asking for memory, and the box
// is tried after it.
void reportOutOfMemory() {
  char line[96] = "Out of memory at time ";
  char* end = line + std::strlen(line);
  end = std::to_chars(end, line + 48, TIME, std::chars_format::general, 10).ptr;
  static constexpr char tail[] = ": the program cannot go on";
  std::memcpy(end, tail, sizeof tail);
  std::fprintf(stderr, "predprey: %s\n", line);
  try {
    if (hasPlatform()) ShowError(line);
  } catch (...) {
  }
}

// The window system's library ends the process (abort) or crashes when
// memory runs out while it starts: the program cannot start, and says so.
// Only start-up, when the program has written nothing but its lock, is
// handled this way; the handlers are taken away before the run.
void cannotStart(int) {
  static const char line[] =
      "predprey: cannot start: the window system's library failed while starting (out of "
      "memory?)\n";
  (void)!::write(2, line, sizeof line - 1);
  ::unlink(OutputFolderLockName);
  ::_exit(1);
}

class StartUpGuard {
 public:
  StartUpGuard() {
    struct sigaction action {};
    action.sa_handler = cannotStart;
    sigemptyset(&action.sa_mask);
    sigaction(SIGABRT, &action, &oldAbort_);
    sigaction(SIGSEGV, &action, &oldSegv_);
  }
  ~StartUpGuard() {
    sigaction(SIGABRT, &oldAbort_, nullptr);
    sigaction(SIGSEGV, &oldSegv_, nullptr);
  }
  StartUpGuard(const StartUpGuard&) = delete;
  StartUpGuard& operator=(const StartUpGuard&) = delete;

 private:
  struct sigaction oldAbort_ {
  }, oldSegv_{};
};

// The model's parameters from the script's `set` lines, then from the
// command line, which has the last word. Each goes to the transcript as a
// setting, so that a replay of it runs with the same values.
void giveParameters(ScriptedUser& user, const std::vector<GivenParameter>& fromCommandLine) {
  for (const auto& [line, text] : user.parameterSettings()) {
    GivenParameter given;
    const std::string wrong = ReadModelParameter(text, given);
    if (!wrong.empty())
      throw ScriptError(user.name() + " line " + std::to_string(line) + ": set " + wrong);
    GiveModelParameter(given);
    user.recordSetting("set " + FormatGivenParameter(given), "line " + std::to_string(line));
  }
  for (const GivenParameter& given : fromCommandLine) {
    GiveModelParameter(given);
    user.recordSetting("set " + FormatGivenParameter(given), "command line");
  }
}

}  // namespace

// Whatever the way out: a failure is reported naming the file and makes the
// status 2, unless the program already ends with an error of its own: a
// normal end or a signal promises complete files, and that promise is broken.
int CloseSessionFiles(int status) {
  bool failed = false;
  auto report = [&](const IOError& e) {
    reportIOError(e);
    if (!failed && failedAtClose.empty()) failedAtClose = e.what();
    failed = true;
  };
  try {
    FinishRecording();
  } catch (const IOError& e) {
    report(e);
  }
  OutputFile::CloseAll(report);
  if (failed && (status == 0 || status >= 128)) status = 2;
  // A copy the user asked for (Save As, a picture) failed earlier; it was
  // reported then, and the run went on.
  if (OutputFailed() && status == 0) status = 2;
  return status;
}

int RunSession(const CommandLine& options, int& argc, char** argv) {
  ProgramTitle = ProgramTitleFromPath(argv[0]);
  int status = 0;
  // Owned by the platform from here until it goes.
  ScriptedUser* scriptedUser = nullptr;
  try {
    std::unique_ptr<ScriptedUser> user = options.script.empty()
                                             ? std::make_unique<ScriptedUser>()
                                             : ScriptedUser::fromFile(options.script);
    if (!options.transcript.empty()) user->openTranscript(options.transcript);
    scriptedUser = user.get();
    giveParameters(*user, options.parameters);

    std::vector<std::string> args = options.positional;
    const bool batch = !options.batchDir.empty();
    if (batch) {
      args.insert(args.begin(), "/so");
      BatchPictureDir = options.batchDir;
    }
    {
      StartUpGuard guard;
      std::unique_ptr<Platform> p;
      std::string noDisplay;
      if (!options.headless && !batch)
        p = CreateQtPlatform(argc, argv, std::move(user), &noDisplay);
      if (!p) {
        if (!options.headless && !batch) {
          std::fprintf(stderr, "predprey: %s; use --headless or --batch DIR\n", noDisplay.c_str());
          return 64;
        }
        EnsureOffscreenGuiApplication(argc, argv);
        p = std::make_unique<HeadlessPlatform>(std::move(user));
      }
      setPlatform(std::move(p));
      PrepareRasterFonts();
      KeepMemoryReserve(std::size_t{4} << 20);
    }

    InstallPredPreyModel();
    if (!options.record.empty()) StartRecording(options.record);
    RunProgram(args);
  } catch (const ProgramEnd& end) {
    status = end.status;
    if (!end.reason.empty()) std::fprintf(stderr, "predprey: %s\n", end.reason.c_str());
  } catch (const IOError& e) {
    reportIOError(e);
    // Whatever else was written is on disk before the box waits for a person.
    status = CloseSessionFiles(2);
    try {
      if (hasPlatform()) ShowError(std::string("Input/output error: ") + e.what());
    } catch (...) {
    }
  } catch (const ScriptError& e) {
    status = 3;
    std::fprintf(stderr, "predprey: %s\n", e.what());
  } catch (const std::bad_alloc&) {
    ReleaseMemoryReserve();
    status = CloseSessionFiles(1);
    reportOutOfMemory();
  } catch (const std::exception& e) {
    status = 1;
    std::fprintf(stderr, "predprey: %s\n", e.what());
  }
  // A signal that ended the session goes to the transcript before it closes.
  if (hasPlatform()) platform().programEnds();
  failedAtClose.clear();
  status = CloseSessionFiles(status);
  // The transcript's closing lines, or a replay's check of them.
  if (scriptedUser && hasPlatform()) status = scriptedUser->finishSession(status);
  // On the display, where nobody may read stderr, a file that could not be
  // completed is told in a box too.
  if (!failedAtClose.empty() && hasPlatform() && !dynamic_cast<HeadlessPlatform*>(&platform())) {
    try {
      ShowError("Input/output error: " + failedAtClose);
    } catch (...) {
    }
  }
  setPlatform(nullptr);
  return status;
}

}  // namespace tarven
