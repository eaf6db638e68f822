#include "app/Session.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/StepRecorder.h"
#include "base/Errors.h"
#include "base/FileIO.h"
#include "graphics/Plotter.h"
#include "model/PredPrey.h"
#include "platform/ScriptedUser.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/qt/QtPlatformFactory.h"
#include "platform/raster/OffscreenGui.h"
#include "run/MainLoop.h"
#include "windows/Dialogs.h"
#include "windows/StatusWindow.h"

namespace tarven {

namespace {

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

}  // namespace

int RunSession(const CommandLine& options, int& argc, char** argv) {
  ProgramTitle = ProgramTitleFromPath(argv[0]);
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

}  // namespace tarven
