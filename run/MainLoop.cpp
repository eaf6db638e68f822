#include "run/MainLoop.h"

#include "graphics/Plotter.h"
#include "interaction/Dialogs.h"
#include "interaction/MessagePump.h"
#include "interaction/OutputFiles.h"
#include "interaction/StatusWindow.h"
#include "kernel/Integrator.h"
#include "kernel/ModelDefinition.h"
#include "kernel/SimState.h"
#include "reports/StatisticsReport.h"
#include "reports/StatsAccumulators.h"
#include "run/EventList.h"
#include "run/RunControl.h"

namespace tarven {

namespace {

bool listWaiting(std::int32_t list) {
  const auto& len = ListStats.Length;
  return list >= 1 && list < static_cast<std::int32_t>(len.size()) && len[list] > 0;
}

}  // namespace

void ResetRun() {
  TIME = 0.0;
  ENDSIMUL = false;
  ClearFEL();
  EVP = 0;
}

bool CarriesDirectRunSwitch(const std::string& p) {
  auto isSwitch = [](const std::string& s) { return s == "/so" || s == "/SO"; };
  return (p.size() >= 3 && isSwitch(p.substr(0, 3))) || (p.size() > 3 && isSwitch(p.substr(3, 6)));
}

void ReadCommandLine(const std::vector<std::string>& args) {
  MenuMode = args.empty() || !CarriesDirectRunSwitch(args[0]);
}

void TryActivate(std::int32_t node) {
  const NodeDefinition& n = Model->node(node);
  const bool eventsNode = EventActive && ScanNode == EV;
  bool activate = false;
  switch (n.type) {
    case 'A':
    case 'I': activate = eventsNode && CurrentInstance == IEV; break;
    case 'C':
    case 'O': activate = true; break;
    case 'E':
    case 'G':
    case 'L':
    case 'R': activate = eventsNode || listWaiting(n.listBase + CurrentInstance - 1); break;
    case 'D': {
      activate = eventsNode;
      const auto& d = Model->DNodeLists;
      const std::int32_t at = n.listBase;
      if (!activate && at >= 1 && at < static_cast<std::int32_t>(d.size())) {
        const std::int32_t count = d[at];
        for (std::int32_t i = 1; i <= count && at + i < static_cast<std::int32_t>(d.size()); ++i)
          if (listWaiting(d[at + i])) activate = true;
      }
      break;
    }
    default: break;
  }
  if (activate) ActivateNode(node);
}

namespace {

// The trace's line, apart from ActivateNode: with the trace off (nearly
// every activation) it keeps no frame for the text.
[[gnu::cold, gnu::noinline]] void traceActivated(const NodeDefinition& n) {
  TraceFile.WriteLn("NODE " + n.name + "[" + std::to_string(CurrentInstance) + "]");
}

}  // namespace

void ActivateNode(std::int32_t node) {
  const NodeDefinition& n = Model->node(node);
  if (TraceOn) traceActivated(n);
  try {
    if (n.proc) n.proc(CurrentInstance);
  } catch (const SimulationFault& fault) {
    ExecutionError(fault.what());
  }
  CheckInterrupt();
}

void ScanNodes() {
  EventActive = true;
  do {
    ScanDone = true;
    ScanPass = 1;
    ScanNode = EV;
    for (;;) {
      const std::int32_t instances = Model->node(ScanNode).instances;
      for (CurrentInstance = 1; CurrentInstance <= instances; ++CurrentInstance)
        TryActivate(ScanNode);
      if (QuitNow) EndProgram();
      if (RunMenuRequest) {
        RunMenuRequest = false;
        RunMenu();
      }
      ScanNode = (ScanNode % Model->NodeCount()) + 1;
      ScanPass = ScanPass + 1;
      if (ScanPass == Model->NodeCount() + 1 || ENDSIMUL) break;
    }
    // A repeated scan treats the event's own node like any other.
    EventActive = false;
  } while (!ScanDone && !ENDSIMUL);
}

void EndProgram() {
  CloseGraphics();
  throw ProgramEnd{0, ""};
}

void MainLoop() {
  IntegrationPoll = [] { Pump(PumpPoint::Integration); };
  for (;;) {
    // Set up what runs next: the main menu's choice, or the basic experiment.
    if (MenuMode) MainMenu();
    else BasicExperiment();
    bool nextReplication = false;
    do {
      // One run (a replication of a series is one run).
      nextReplication = false;
      AtStart = false;
      if (RunCommand == 'Q') EndProgram();
      QuitNow = false;
      // Whatever starts the run (the basic experiment, a replication, more
      // time for a finished run), Interrupt can break into it.
      EnableInterrupt(true);
      // The events up to the end time; an event beyond it is put back for a
      // continuation with more time.
      while (TIME < EndTime) {
        if (TraceOn) ShowFEL();
        NextEvent();
        if (TIME > EndTime) {
          ScheduleEvent(EV, static_cast<std::uint16_t>(IEV), EVP, TIME, false);
          TIME = EndTime;
          break;
        }
        ScanNodes();
      }
      // End of run.
      EnableInterrupt(false);
      if (ReplicationMode) {
        CloseGraphics();
        if (StatsEachReplication) StatisticsReport();
        if (Replication == ReplicationCount) {
          StatisticsReport();
          ReplicationMode = false;
        } else {
          ResetRun();
          Model->ClearStatistics();
          Model->ModelInit();
          nextReplication = true;
        }
      } else if (MenuMode) {
        StatisticsReport();
      } else {
        EndProgram();
      }
    } while (nextReplication);
  }
}

void RunProgram(const std::vector<std::string>& args) {
  OutputConsoleStart();
  StatusStart();
  AtStart = true;
  ReplicationMode = false;
  ReadCommandLine(args);
  StandardOutputFile.Assign(StandardOutputName);
  StandardOutputFile.Rewrite();
  MainLoop();
}

}  // namespace tarven
