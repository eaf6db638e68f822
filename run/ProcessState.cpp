/*
 * Puts process-wide state back to how it is at program start, for tests. It clears the event list,
 * resets each module's state, and empties the frequency tables and menu flags. It then closes and
 * unassigns both files before restoring the default names, and finally drops the model pointer.
 */
#include "run/ProcessState.h"

#include "base/FileIO.h"
#include "graphics/Plotter.h"
#include "kernel/Integrator.h"
#include "kernel/ModelDefinition.h"
#include "kernel/SimState.h"
#include "reports/FrequencyTable.h"
#include "reports/StatisticsReport.h"
#include "reports/StatsAccumulators.h"
#include "run/EventList.h"
#include "run/MainLoop.h"
#include "run/RunControl.h"
#include "windows/OutputFiles.h"
#include "windows/PopupMenus.h"
#include "windows/StatusWindow.h"

namespace tarven {

void ResetProcessState() {
  ClearFEL();
  ResetSimState();
  ResetIntegratorState();
  ResetStatsAccumulators();
  ResetStatusState();
  ResetGraphicsState();
  FreqTables.clear();
  StatTime = 0.0;
  ExperimentTitle.clear();
  MenuChoice = 0;
  MenuDone = false;
  AditionalTimeEnabled = false;
  Choice = 0;
  // Closed before Assign("") so that no file is left open under its old name.
  StandardOutputFile.Close();
  TraceFile.Close();
  StandardOutputFile.Assign("");
  TraceFile.Assign("");
  StandardOutputName = "$CON1";
  TraceFileName = "$CON2";
  ReportFileName = "$CON3";
  ClearFailedOutput();
  Model = nullptr;
}

}  // namespace tarven
