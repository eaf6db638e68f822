#include "reports/StatisticsReport.h"

#include <filesystem>

#include "kernel/ModelDefinition.h"
#include "kernel/RunControl.h"
#include "kernel/SimState.h"
#include "reports/FrequencyTable.h"
#include "reports/StatsAccumulators.h"
#include "windows/Dialogs.h"
#include "windows/OutputFiles.h"
#include "windows/StatusWindow.h"

namespace tarven {

void StatisticsReport() {
  EnableInterrupt(false);
  if (TraceOn) {
    TraceFile.Close();
    ShowTraceOutput(TraceFileName);
  }
  RunMenuRequest = false;
  StatTime = TIME - StatStartTime;
  for (std::int32_t l = 1; l <= Model->NumLists; ++l) {
    UpdateListToClock(l);
    ListStats.MeanLength[l] = StatTime != 0 ? ListStats.LengthTime[l] / StatTime : 0.0;
  }
  if (Model->ReportHook) Model->ReportHook();
  for (std::int32_t v = 1; v <= Model->NumVariableInstances; ++v) UpdateVariableToClock(v);

  StandardOutputFile.Flush();
  std::error_code ec;
  auto size = std::filesystem::file_size(StandardOutputName, ec);
  if (!ec && size > 0) {
    ShowStatus("Standard Output");
    StandardOutputFile.WriteLn();
    StandardOutputFile.Close();
    ShowStandardOutput(StandardOutputName);
    StandardOutputFile.Assign(StandardOutputName);
    StandardOutputFile.Append();
  }
  for (;;) {
    ShowStatisticsMenu();
    if (MenuChoice == 4) {
      FrequencyTables();
      continue;
    }
    if (MenuChoice == 3) RunMenuRequest = true;
    return;
  }
}

void FrequencyTables() {
  if (NumFreqTables() < 1 || FreqTables[1].VariableName == "_VFA") {
    ShowWarning("No tables defined");
    return;
  }
}

}  // namespace tarven
