/*
 * Drives the menus that choose what the main loop runs next. MainMenu and RunMenu loop on
 * MenuChoice until an item sets MenuDone. Items that only display something show the menu again
 * for a new pick. Items that start a run prepare the model in a fixed order: AllocateLists,
 * ResetRun, ClearStatistics, then ModelInit. CheckInterrupt runs after each node activation and
 * turns a pending Interrupt into the run menu or the trace. RunCommand 'Q' and QuitNow carry a
 * quit back to the main loop.
 */
#include "run/RunControl.h"

#include "graphics/GraphicsDialog.h"
#include "graphics/Plotter.h"
#include "interaction/Dialogs.h"
#include "interaction/MessagePump.h"
#include "interaction/OutputFiles.h"
#include "interaction/PopupMenus.h"
#include "interaction/StatusWindow.h"
#include "kernel/ModelDefinition.h"
#include "kernel/SimState.h"
#include "platform/Platform.h"
#include "run/EventList.h"
#include "run/MainLoop.h"

namespace tarven {

void BasicExperiment() {
  BeginGraphSetup();
  ReplicationMode = false;
  SeedTable = DefaultSeeds;
  RunCommand = ' ';
  // MainMenu sets the title to a single space, so " " means that no title was entered.
  if (ExperimentTitle == " ") ExperimentTitle = "Basic Experiment";
  TraceFileName = "$CON2";
  ReportFileName = "$CON3";
  // ModelInit comes after ResetRun has emptied the FEL and after the statistics are cleared, so
  // neither step wipes what initialization sets up.
  Model->AllocateLists();
  ResetRun();
  Model->ClearStatistics();
  EnableInterrupt(true);
  Model->ModelInit();
}

// The Aditional time item is enabled only once AditionalTimeEnabled has been set by Initialize and
// run.
PopupMenu MainMenuTable() {
  using enum MainMenuItem;
  return {PopupMenuKind::Main,
          {MenuItem("&Initialize and run", InitializeAndRun, "ME1"),
           MenuItem("set Run &Options", RunOptions, "ME2"),
           MenuItem("make &Replications", Replications, "ME3"),
           MenuItem("&Graphic", Graphic, "ME4"),
           MenuItem("set &Aditional time", AditionalTime, "ME5", AditionalTimeEnabled),
           MenuItem("&Close Graphics", CloseGraphics, "ME61"), MenuItem("&Quit", Quit, "ME6")},
          75};
}

PopupMenu RunMenuTable() {
  using enum RunMenuItem;
  return {PopupMenuKind::Run,
          {MenuItem("&Continue", Continue, "MP1"),
           MenuItem("initialize &Statistics and continue", InitializeStatistics, "MP2"),
           MenuItem("read &Experiment and continue", ReadExperiment, "MP3"),
           MenuItem("display &Future Event List", FutureEventList, "MP5"),
           MenuItem("display or &Skip statistics after replication", SkipStatistics, "MP6"),
           MenuItem("&Trace", Trace, "MP7"), MenuItem("&Quit", Quit, "MP9")},
          50};
}

namespace {

std::string askInput(const std::string& caption, const std::string& prompt,
                     const std::string& def) {
  std::string text = platform().dialogs().inputBox(caption, prompt, def);
  // Runs as soon as each dialog returns, before its text is used.
  CheckTermination();
  return text;
}

}  // namespace

void ShowMainMenu() {
  MenuDone = false;
  // A pick that matches no item falls to the switch's default, which shows the menu again.
  MenuChoice = static_cast<std::uint8_t>(ShowPopupMenu(MainMenuTable()));
  TraceOn = false;
  Replication = 1;
}

void ShowRunMenu() {
  MenuDone = false;
  MenuChoice = static_cast<std::uint8_t>(ShowPopupMenu(RunMenuTable()));
  TraceOn = false;
  Replication = 1;
}

void MainMenu() {
  RunMenuRequest = false;
  if (AtStart) Replication = 1;
  ExperimentTitle = " ";
  ShowMainMenu();
  while (!MenuDone) {
    switch (static_cast<MainMenuItem>(MenuChoice)) {
      case MainMenuItem::InitializeAndRun:
        AditionalTimeEnabled = true;
        BasicExperiment();
        MenuDone = true;
        break;
      case MainMenuItem::RunOptions:
        // Run Options only records the title and RunCommand 'I', then offers the menu again.
        ExperimentTitle = askInput("Title of Experiment", "Enter title",
                                   "Basic Experiment" + std::string(17, ' '));
        RunCommand = 'I';
        ShowMainMenu();
        break;
      case MainMenuItem::Replications: {
        Replication = 0;
        for (;;) {
          // Asks again until a whole number from 1 to INT32_MAX is given. For example, "0" or
          // "abc" repeats the dialog.
          auto n = ReadTypedInteger(askInput("Replications", "Enter number:", "1"));
          if (n && *n >= 1 && *n <= INT32_MAX) {
            ReplicationCount = static_cast<std::int32_t>(*n);
            break;
          }
        }
        StatsEachReplication = AskYesNo("Statistics each Replication ?");
        // A series starts from the same seed table as BasicExperiment.
        SeedTable = DefaultSeeds;
        Model->AllocateLists();
        ResetRun();
        ReplicationMode = true;
        Model->ClearStatistics();
        Model->ModelInit();
        MenuDone = true;
        break;
      }
      case MainMenuItem::Graphic:
        GraphicsDialog();
        ShowMainMenu();
        break;
      case MainMenuItem::AditionalTime:
        // After ENDSIMUL, extra time is refused and the menu is shown again.
        if (ENDSIMUL) {
          ShowError("A option with ENDSIMUL illegal");
          ShowMainMenu();
          break;
        }
        for (;;) {
          auto t = ReadTypedReal(askInput("Aditional time", "Enter:", std::string(15, ' ')));
          if (t) {
            // Example: EndTime 100 plus an entry of 50 gives 150. No setup follows, so the clock,
            // FEL and statistics carry on, and the main loop continues with the event it put back.
            EndTime = EndTime + *t;
            break;
          }
        }
        MenuDone = true;
        break;
      case MainMenuItem::Quit:
        RunCommand = 'Q';
        MenuDone = true;
        break;
      case MainMenuItem::CloseGraphics:
        CloseGraphics();
        ShowMainMenu();
        break;
      default: ShowMainMenu(); break;
    }
  }
  const auto picked = static_cast<MainMenuItem>(MenuChoice);
  // RunMenu follows at program start unless Quit was picked, and always after Initialize and run.
  // Replications and Aditional time picked later go straight to the run.
  if ((AtStart && picked != MainMenuItem::Quit) || picked == MainMenuItem::InitializeAndRun)
    RunMenu();
}

void RunMenu() {
  RunMenuRequest = false;
  TraceOn = false;
  QuitNow = false;
  ShowRunMenu();
  while (!MenuDone) {
    switch (static_cast<RunMenuItem>(MenuChoice)) {
      case RunMenuItem::Continue:
        RunCommand = 'I';
        MenuDone = true;
        break;
      case RunMenuItem::InitializeStatistics:
        // Only the statistics restart; the clock and the events continue.
        Model->ClearStatistics();
        MenuDone = true;
        break;
      case RunMenuItem::ReadExperiment:
        if (Model->ReadExperiment) Model->ReadExperiment();
        ShowContinue();
        ShowRunMenu();
        break;
      case RunMenuItem::FutureEventList:
        ShowFEL();
        ShowRunMenu();
        break;
      case RunMenuItem::SkipStatistics:
        StatsEachReplication = AskYesNo("Display Statistics");
        MenuDone = true;
        break;
      case RunMenuItem::Trace:
        TraceStart();
        MenuDone = true;
        break;
      case RunMenuItem::Quit:
        // QuitNow ends the program from ScanNodes after the current node's instances; RunCommand
        // 'Q' ends it when the main loop next starts a run.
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
  // Returns at once when no option is pending.
  if (!PollRunningOption(option)) return;
  // With the trace on, the file is closed so that its contents can be shown, then reopened for
  // appending under the same name, so the trace continues after the run menu. Any option, 'T'
  // included, leads to the run menu here.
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
  // If the trace is already on, nothing happens, so its file is not reopened.
  if (TraceOn) return;
  TraceOn = true;
  TraceFileName = "$CON2";
  SelectActivateTrace();
  OpenTraceForRun();
}

}  // namespace tarven
