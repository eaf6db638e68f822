// predprey: the predator-prey model on the TARVEN run time.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/StepRecorder.h"
#include "graphics/GraphicsDialog.h"
#include "graphics/Plotter.h"
#include "kernel/MainLoop.h"
#include "kernel/Termination.h"
#include "model/PredPrey.h"
#include "platform/ScriptedUser.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/qt/QtPlatformFactory.h"
#include "platform/raster/OffscreenGui.h"
#include "windows/Dialogs.h"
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
    "  --script FILE       answers of the scripted user, one a line (docs/scripted-user.md)\n"
    "  --transcript FILE   write every interaction with the user to FILE\n"
    "  --batch DIR         /so and --headless together; pictures of the graphs go to DIR\n"
    "  --record FILE       write every integration step as rows TIME RABBITS FOXES\n"
    "  --help              show this text\n"
    "  --version           show the program's version\n"
    "On a Wayland session it runs on XWayland unless QT_QPA_PLATFORM or -platform says otherwise.\n"
    "\n"
    "Output files $CON1 (standard output) and $CON2 (trace) are written to the\n"
    "working directory. Exit status: 0 after a normal end; 1 after an execution\n"
    "error; 2 after an input/output error; 3 when the script does not fit; 64 for\n"
    "bad options.\n";

struct Options {
  bool headless = false;
  std::string script, transcript, batchDir, record;
  std::vector<std::string> positional;
};

[[noreturn]] void usageError(const std::string& message) {
  std::fprintf(stderr, "predprey: %s\n(see predprey --help)\n", message.c_str());
  std::exit(64);
}

Options parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* name) -> std::string {
      if (i + 1 >= argc) usageError(std::string(name) + " needs a value");
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (a == "--version") {
      std::printf("predprey %s\n", TARVEN_VERSION);
      std::exit(0);
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script") {
      o.script = value("--script");
    } else if (a == "--transcript") {
      o.transcript = value("--transcript");
    } else if (a == "--batch") {
      o.batchDir = value("--batch");
    } else if (a == "--record") {
      o.record = value("--record");
    } else if (a.rfind("--", 0) == 0) {
      usageError("unknown option " + a);
    } else {
      o.positional.push_back(a);
    }
  }
  return o;
}

void onSignal(int sig) {
  TerminateSignal = sig;
  TerminateRequested = 1;
}

// Closes what the program wrote. After an error nothing more is reported.
int closeFiles(int status) {
  FinishRecording();
  if (status == 0) {
    try {
      StandardOutputFile.Close();
      TraceFile.Close();
    } catch (const IOError& e) {
      std::fprintf(stderr, "predprey: %s\n", e.what());
      status = 2;
    }
  }
  CloseOutputFilesQuietly();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parseOptions(argc, argv);
  ProgramTitle = ProgramTitleFromPath(argv[0]);

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);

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
    InstallGraphicsHooks();
    InstallGraphicsDialog();
    if (!options.record.empty()) StartRecording(options.record);
    RunProgram(args);
  } catch (const ProgramEnd& end) {
    status = end.status;
    if (!end.reason.empty()) std::fprintf(stderr, "predprey: %s\n", end.reason.c_str());
  } catch (const IOError& e) {
    status = 2;
    std::fprintf(stderr, "predprey: %s\n", e.what());
    CloseOutputFilesQuietly();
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
