#include "model/PredPrey.h"

#include <new>
#include <string>

#include "base/TextFormat.h"
#include "graphics/GraphRecord.h"
#include "graphics/Plotter.h"
#include "kernel/Integrator.h"
#include "kernel/SimState.h"
#include "reports/FrequencyTable.h"
#include "reports/StatsAccumulators.h"
#include "run/EventList.h"
#include "windows/Dialogs.h"

namespace tarven {

namespace {

// RABBITS and FOXES live in Y; the named globals mirror them for the prompts,
// the graphs and anything else that reads the model's variables.
void syncFromY() {
  RABBITS = Y[1];
  FOXES = Y[2];
}

constexpr Colour White = RGB(255, 255, 255);
constexpr Colour Green = RGB(0, 128, 0);
constexpr Colour Red = RGB(255, 0, 0);
constexpr Colour Black = RGB(0, 0, 0);

void setVar(TDatosGrafico& g, int k, const char* name, double value, double min, double max,
            Colour colour, int width, int decimals) {
  g.VarName[k] = name;
  g.Value[k] = value;
  g.VarMin[k] = min;
  g.VarMax[k] = max;
  g.VarColor[k] = colour;
  g.FieldWidth[k] = width;
  g.Decimals[k] = decimals;
}

// Plots graph `number` of the model. Memory running out for its points
// costs the graph some of its points, not the run: it goes on thinning
// them in the room it has (StoredPoints), and the user hears of it once.
void plot(TDatosGrafico& g, int number) {
  try {
    PlotGraph(g);
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory("Out of memory while storing the points of graph " + std::to_string(number) +
                    " at time " + FormatGeneral(TIME, 10) +
                    ": the run goes on, and the graph keeps only the points it has room for");
  }
}

// The time the values of the step just accepted belong to: where the
// driver puts IntegratedTo once this step is counted (the whole remaining
// interval ends exactly at the clock). TIME is the event's clock, which a
// step short of the interval has not reached yet.
double stepEndTime() {
  if (Step == TIME - IntegratedTo) return TIME;
  const double end = IntegratedTo + Step;
  return end > TIME ? TIME : end;
}

void plotStep() {
  syncFromY();
  // The recorder takes each row at the step's own time; the graphs keep
  // plotting at the clock, as they always have.
  if (StepObserver) StepObserver(stepEndTime(), RABBITS, FOXES);
  // EnsureGraph gives a run continued after its graphics were closed fresh
  // records, so the continuation shows in new windows.
  TDatosGrafico* phase = 0.0 <= TIME && TIME <= 650.0 ? EnsureGraph(1) : nullptr;
  if (phase) {
    TDatosGrafico& g = *phase;
    g.Kind = 'X';
    g.NumVars = 2;
    g.BackColor = White;
    g.Caption = ExperimentTitle;
    setVar(g, 1, "RABBITS", RABBITS, 0.0, 4000.0, Green, 6, 1);
    setVar(g, 2, "FOXES", FOXES, 0.0, 4000.0, Red, 7, 1);
    plot(g, 1);
  }
  TDatosGrafico* timePlot = 0.0 <= TIME && TIME <= 700.0 ? EnsureGraph(2) : nullptr;
  if (timePlot) {
    TDatosGrafico& g = *timePlot;
    g.Kind = 'T';
    g.NumVars = 3;
    g.BackColor = White;
    g.Caption = ExperimentTitle;
    setVar(g, 1, "TIME", TIME, 0.0, 700.0, Black, 6, 1);
    setVar(g, 2, "RABBITS", RABBITS, 0.0, 5000.0, Green, 7, 1);
    setVar(g, 3, "FOXES", FOXES, 0.0, 5000.0, Red, 7, 1);
    plot(g, 2);
  }
}

void allocateLists() {
  AllocateListStats(PredPreyModel().NumLists);
  AllocateSlotStats(0, 0, 0);
}

void clearStatistics() {
  ClearListStats(PredPreyModel().NumLists);
  for (std::size_t i = 1; i < NodeBlocked.size(); ++i) NodeBlocked[i] = false;
  ClearFrequencyCounts();
}

}  // namespace

double PredPreyDerivative(std::int32_t variable, double) {
  const double r = Y[1];
  const double f = Y[2];
  if (variable == 1) return (1 - r / RABBITSMAX) * GROWTH * r - PREDATION * r * f;
  return -DEATH * f + CONVERSION * r * f;
}

void PredPreyDerivatives(const double* y, double, double* dydt) {
  // The expressions of PredPreyDerivative, operation for operation.
  const double r = y[0];
  const double f = y[1];
  dydt[0] = (1 - r / RABBITSMAX) * GROWTH * r - PREDATION * r * f;
  dydt[1] = -DEATH * f + CONVERSION * r * f;
}

void SetPredPreyParameters() {
  RABBITSMAX = 20000.0;
  GROWTH = 0.18;
  PREDATION = 0.00015;
  DEATH = 0.2;
  CONVERSION = 0.0001;
}

void PredPreyModelInit() {
  RunStartClock = ReadTimeOfDay();
  for (std::size_t l = 1; l < ListStats.Length.size(); ++l) ListStats.Length[l] = 0;
  InitGraphics();
  RandomSeed = SeedTable[0];
  TraceOn = false;
  AbsErr = 1e-5;
  RelErr = 1e-4;
  if (ReplicationMode) Replication = Replication + 1;
  EndTime = 650.0;
  ContinuousActive = true;
  IntegratedTo = TIME;
  if (NodeBlocked.size() < 2) NodeBlocked.assign(2, false);
  ScheduleEvent(1, 1, EVP, IntegratedTo, NodeBlocked[1]);
  RABBITS = 1000.0;
  FOXES = 750.0;
  SetPredPreyParameters();
  BaseStep = 0.125;
  GraphWindowHeight = 400;
  GraphWindowWidth = 400;
  ConfirmOrModify(RABBITS, "RABBITS INITIAL", 0, 9);
  ConfirmOrModify(FOXES, "FOXES   INITIAL", 0, 9);
  ConfirmOrModify(RABBITSMAX, "RABBITS MAXIMUM", 0, 9);
  Y[1] = RABBITS;
  Y[2] = FOXES;
  FixedGraphSize = true;
  if (InitObserver) InitObserver();
}

void RFProcedure(std::int32_t instance) {
  if (EV != 1) return;
  Y[1] = RABBITS;
  Y[2] = FOXES;
  ContinuousNodeDriver(1, 2, plotStep);
  syncFromY();
  if (instance == 1) {
    ScanPass = 1;
    ScanDone = true;
    if (ContinuousActive) {
      if (NodeBlocked.size() < 2) NodeBlocked.assign(2, false);
      ScheduleEvent(1, 1, EVP, TIME + NextInterval, NodeBlocked[1]);
    }
  }
}

ModelDefinition& PredPreyModel() {
  static ModelDefinition model = [] {
    ModelDefinition m;
    m.nodes.push_back({"RF", 'C', 1, 0, RFProcedure});
    m.DNodeLists = {0, 0};
    m.NumLists = 1;
    m.NumVariableInstances = 0;
    m.NumContinuous = 2;
    m.ContinuousNames = {"", "RABBITS", "FOXES"};
    m.Derivative = PredPreyDerivative;
    m.Derivatives = PredPreyDerivatives;
    m.AllocateLists = allocateLists;
    m.ClearStatistics = clearStatistics;
    m.ModelInit = PredPreyModelInit;
    m.ReadExperiment = [] { ShowWarning("No experiments defined"); };
    m.ReportHook = [] {};
    return m;
  }();
  return model;
}

}  // namespace tarven

namespace tarven {

void InstallPredPreyModel() {
  Model = &PredPreyModel();
  // One table slot whose variable name says that there are no tables.
  FreqTables.assign(2, FrequencyTable{});
  FreqTables[1].VariableName = "_VFA";
  NodeBlocked.assign(2, false);
  VarIndex[1] = 1;
  VarIndex[2] = 2;
  GraphCount = 2;
}

}  // namespace tarven
