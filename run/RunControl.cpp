#include "run/RunControl.h"

#include "graphics/GraphicsDialog.h"
#include "graphics/Plotter.h"
#include "kernel/ModelDefinition.h"
#include "kernel/SimState.h"
#include "platform/Platform.h"
#include "run/EventList.h"
#include "run/MainLoop.h"
#include "windows/Dialogs.h"
#include "windows/MessagePump.h"
#include "windows/OutputFiles.h"
#include "windows/PopupMenus.h"
#include "windows/StatusWindow.h"

namespace tarven {

void BasicExperiment() {
  BeginGraphSetup();
  ReplicationMode = false;
  SeedTable = DefaultSeeds;
  RunCommand = ' ';
  if (ExperimentTitle == " ") ExperimentTitle = "Basic Experiment";
  TraceFileName = "$CON2";
  ReportFileName = "$CON3";
  Model->AllocateLists();
  ResetRun();
  Model->ClearStatistics();
  EnableInterrupt(true);
  Model->ModelInit();
}

namespace {

std::string askInput(const std::string& caption, const std::string& prompt,
                     const std::string& def) {
  std::string text = platform().dialogs().inputBox(caption, prompt, def);
  CheckTermination();
  return text;
}

}  // namespace

void MainMenu() {
  RunMenuRequest = false;
  if (AtStart) Replication = 1;
  ExperimentTitle = " ";
  ShowMainMenu();
  while (!MenuDone) {
    switch (MenuChoice) {
      case 1:
        AditionalTimeEnabled = true;
        BasicExperiment();
        MenuDone = true;
        break;
      case 2:
        ExperimentTitle = askInput("Title of Experiment", "Enter title",
                                   "Basic Experiment" + std::string(17, ' '));
        RunCommand = 'I';
        ShowMainMenu();
        break;
      case 3: {
        Replication = 0;
        for (;;) {
          auto n = ReadTypedInteger(askInput("Replications", "Enter number:", "1"));
          if (n && *n >= 1 && *n <= INT32_MAX) {
            ReplicationCount = static_cast<std::int32_t>(*n);
            break;
          }
        }
        StatsEachReplication = AskYesNo("Statistics each Replication ?");
        SeedTable = DefaultSeeds;
        Model->AllocateLists();
        ResetRun();
        ReplicationMode = true;
        Model->ClearStatistics();
        Model->ModelInit();
        MenuDone = true;
        break;
      }
      case 4:
        GraphicsDialog();
        ShowMainMenu();
        break;
      case 5:
        if (ENDSIMUL) {
          ShowError("A option with ENDSIMUL illegal");
          ShowMainMenu();
          break;
        }
        for (;;) {
          auto t = ReadTypedReal(askInput("Aditional time", "Enter:", std::string(15, ' ')));
          if (t) {
            EndTime = EndTime + *t;
            break;
          }
        }
        MenuDone = true;
        break;
      case 6:
        RunCommand = 'Q';
        MenuDone = true;
        break;
      case 7:
        CloseGraphics();
        ShowMainMenu();
        break;
      default: ShowMainMenu(); break;
    }
  }
  if ((AtStart && MenuChoice != 6) || MenuChoice == 1) RunMenu();
}

void RunMenu() {
  RunMenuRequest = false;
  TraceOn = false;
  QuitNow = false;
  ShowRunMenu();
  while (!MenuDone) {
    switch (MenuChoice) {
      case 1:
        RunCommand = 'I';
        MenuDone = true;
        break;
      case 2:
        Model->ClearStatistics();
        MenuDone = true;
        break;
      case 3:
        if (Model->ReadExperiment) Model->ReadExperiment();
        ShowContinue();
        ShowRunMenu();
        break;
      case 5:
        ShowFEL();
        ShowRunMenu();
        break;
      case 6:
        StatsEachReplication = AskYesNo("Display Statistics");
        MenuDone = true;
        break;
      case 7:
        TraceStart();
        MenuDone = true;
        break;
      case 9:
        QuitNow = true;
        RunCommand = 'Q';
        MenuDone = true;
        break;
      default: ShowRunMenu(); break;
    }
  }
}

void CheckInterrupt() {
  char option = ' ';
  if (!PollRunningOption(option)) return;
  if (TraceOn) {
    TraceFile.Close();
    ShowTraceOutput(TraceFileName);
    TraceFile.Assign(TraceFileName);
    TraceFile.Append();
    RunMenu();
  } else if (option == 'T') {
    TraceStart();
  } else {
    RunMenu();
  }
}

void TraceStart() {
  if (TraceOn) return;
  TraceOn = true;
  TraceFileName = "$CON2";
  SelectActivateTrace();
  OpenTraceForRun();
}

}  // namespace tarven
