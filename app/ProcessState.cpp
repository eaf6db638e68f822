#include "app/ProcessState.h"

#include "app/StepRecorder.h"
#include "base/FileIO.h"
#include "base/MemoryReserve.h"
#include "base/WrittenFiles.h"
#include "graphics/GraphicsDialog.h"
#include "graphics/Plotter.h"
#include "interaction/MessagePump.h"
#include "interaction/OutputFiles.h"
#include "interaction/PopupMenus.h"
#include "interaction/StatusWindow.h"
#include "kernel/Integrator.h"
#include "kernel/SimState.h"
#include "model/PredPrey.h"
#include "reports/FrequencyTable.h"
#include "reports/StatisticsReport.h"
#include "reports/StatsAccumulators.h"

namespace tarven {

void ResetProcessState() {
  // From the top down. The files are closed (and flushed) by the
  // assignments that replace them.
  StepRecorder = {};
  PredPrey = {};
  GraphicsDialogInstance = nullptr;
  ResetGraphicsState();
  Report = {};
  Frequencies = {};
  StatsAccumulators = {};
  StatusWindow = {};
  PopupMenus = {};
  OutputFiles = {};
  MessagePump = {};
  MemoryRanShort = 0;
  Integrator = {};
  Sim = {};
  ClearFailedOutput();
  ForgetWrittenFiles();
}

}  // namespace tarven
