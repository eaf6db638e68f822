#include "app/Session.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/DesktopModule.h"
#include "app/FolderLock.h"
#include "app/StepRecorder.h"
#include "base/Errors.h"
#include "base/FileIO.h"
#include "base/MemoryReserve.h"
#include "graphics/Plotter.h"
#include "interaction/Dialogs.h"
#include "interaction/StatusWindow.h"
#include "kernel/SimState.h"
#include "model/PredPrey.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/raster/GlyphTable.h"
#include "platform/raster/OffscreenGui.h"
#include "platform/raster/RasterSurface.h"
#include "platform/script/ScriptedUser.h"
#include "run/MainLoop.h"

namespace tarven {

namespace {

// Whether the start-up crash guard's handler may remove the folder's lock:
// only once this program holds it.
volatile std::sig_atomic_t lockHeld = 0;

// The first file that could not be written or closed at the end, for the
// box that tells a person at the display.
std::string failedAtClose;

void reportIOError(const IOError& e) { std::fprintf(stderr, "predprey: %s\n", e.what()); }

// "Out of memory at time T: the program cannot go on", made without asking
// for memory.
struct OutOfMemoryLine {
  char text[96] = "Out of memory at time ";
  OutOfMemoryLine() {
    char* end = text + std::strlen(text);
    end = std::to_chars(end, text + 48, TIME, std::chars_format::general, 10).ptr;
    static constexpr char tail[] = ": the program cannot go on";
    std::memcpy(end, tail, sizeof tail);
  }
};

// Memory ran out where the program cannot do without it. Its files are
// closed by now; the message is made without asking for memory, and the box
// is tried after it.
void reportOutOfMemory() {
  const OutOfMemoryLine oom;
  const char* line = oom.text;
  std::fprintf(stderr, "predprey: %s\n", line);
  try {
    if (hasPlatform()) ShowError(line);
  } catch (...) {
  }
}

// Makes the stack as deep as a run needs now, while there is room: under a
// limit of address space the stack's growth counts too, and a stack that
// cannot grow is a crash no handler can turn into a message.
// When the room is not there, the program cannot start.
constexpr std::size_t StackDepth = 512 * 1024;

[[gnu::noinline]] void growStack() {
  // Its deepest byte is enough: the system grows the stack's mapping to
  // there at once and counts all of it against the limits then. The pages
  // above are given as they are used, like any other page, without a fault
  // for each of them at start.
  volatile char depth[StackDepth];
  depth[0] = 0;
  // Read back, so that the compiler counts the array as used.
  static_cast<void>(depth[0]);
}

void makeRoomOnTheStack() {
  // Asked first of the system as a mapping of the same size (address space
  // is address space): a stack that cannot grow ends in a crash.
  void* room = ::mmap(nullptr, StackDepth + (std::size_t{1} << 20), PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) {
    static const char line[] =
        "predprey: cannot start: not enough memory for the run's stack (out of memory?)\n";
    (void)!::write(2, line, sizeof line - 1);
    if (lockHeld) ::unlink(OutputFolderLockName);
    ::_exit(1);
  }
  ::munmap(room, StackDepth + (std::size_t{1} << 20));
  growStack();
}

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

namespace {

void cannotStart(int) {
  static const char line[] =
      "predprey: cannot start: the window system's library failed while starting (out of "
      "memory?)\n";
  (void)!::write(2, line, sizeof line - 1);
  if (lockHeld) ::unlink(OutputFolderLockName);
  ::_exit(1);
}

// The handler runs on a stack of its own: a crash may be the stack that
// could not grow.
alignas(16) char crashStack[64 * 1024];

constexpr int CrashSignals[] = {SIGABRT, SIGSEGV, SIGBUS};

// What the process had before the guard (the system's defaults, or a
// sanitizer's reports), given back when start-up is done.
struct Before {
  bool saved = false;
  struct sigaction actions[std::size(CrashSignals)]{};
  stack_t stack{};
} before;

void guardCrashes() {
  stack_t alternate{};
  alternate.ss_sp = crashStack;
  alternate.ss_size = sizeof crashStack;
  struct sigaction action {};
  action.sa_handler = cannotStart;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  const bool first = !before.saved;
  before.saved = true;
  sigaltstack(&alternate, first ? &before.stack : nullptr);
  for (std::size_t i = 0; i < std::size(CrashSignals); ++i)
    sigaction(CrashSignals[i], &action, first ? &before.actions[i] : nullptr);
}

void giveBackCrashes() {
  if (!before.saved) return;
  for (std::size_t i = 0; i < std::size(CrashSignals); ++i)
    sigaction(CrashSignals[i], &before.actions[i], nullptr);
  sigaltstack(&before.stack, nullptr);
  before.saved = false;
}

}  // namespace

void GuardStartUpFromCrashes() noexcept { guardCrashes(); }

void CannotStartForLackOfMemory(const char* what) noexcept {
  static const char head[] = "predprey: cannot start: ";
  static const char tail[] = " (out of memory?)\n";
  (void)!::write(2, head, sizeof head - 1);
  (void)!::write(2, what, std::strlen(what));
  (void)!::write(2, tail, sizeof tail - 1);
  if (lockHeld) ::unlink(OutputFolderLockName);
  ::_exit(1);
}

void StartUpHoldsTheLock() noexcept { lockHeld = 1; }

StartUpCrashGuard::StartUpCrashGuard() { GuardStartUpFromCrashes(); }

StartUpCrashGuard::~StartUpCrashGuard() { giveBackCrashes(); }

int EndForLackOfMemory() noexcept {
  const OutOfMemoryLine oom;
  int status = 1;
  try {
    status = CloseSessionFiles(1);
  } catch (...) {
  }
  std::fprintf(stderr, "predprey: %s\n", oom.text);
  std::fflush(stderr);
  return status;
}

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
      // Until the run begins, a library that fails for want of memory
      // (abort, or a crash on a null pointer) means the program cannot
      // start, and it says so (StartUpCrashGuard).
      const StartUpCrashGuard guard;
      std::unique_ptr<Platform> p;
      std::string noDisplay;
      if (!options.headless && !batch)
        if (const DesktopFrontend* desktop = LoadDesktopFrontend(&noDisplay))
          p = desktop->createPlatform(argc, argv, std::move(user), &noDisplay);
      if (!p) {
        if (!options.headless && !batch) {
          std::fprintf(stderr, "predprey: %s; use --headless or --batch DIR\n", noDisplay.c_str());
          return 64;
        }
        // Texts are set from the glyph table made with the program, and Qt's
        // GUI application is made only for a text it lacks. Where the table
        // does not stand for this machine's fonts, every text needs Qt's, and
        // they are loaded here, where failing means the program cannot start.
        if (GlyphTableMatchesThisMachine()) TakeLocaleFromEnvironment();
        else EnsureFontsCanBeDrawn();
        p = std::make_unique<HeadlessPlatform>(std::move(user));
      } else {
        PrepareRasterFonts();
      }
      setPlatform(std::move(p));
      makeRoomOnTheStack();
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
  } catch (const MemoryRanOut&) {
    // A library's allocation failed and was given room to finish.
    ReleaseMemoryReserve();
    status = CloseSessionFiles(1);
    reportOutOfMemory();
  } catch (const std::exception& e) {
    status = 1;
    std::fprintf(stderr, "predprey: %s\n", e.what());
  }
  // A signal that ended the session goes to the transcript before it closes.
  if (hasPlatform()) platform().programEnds(status);
  failedAtClose.clear();
  status = CloseSessionFiles(status);
  // The transcript's closing lines, or a replay's check of them.
  if (scriptedUser && hasPlatform()) status = scriptedUser->finishSession(status);
  // A closing line of the transcript that could not be written was told,
  // naming the transcript, when it failed; the exit status says it too.
  if (OutputFailed() && status == 0) status = 2;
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
