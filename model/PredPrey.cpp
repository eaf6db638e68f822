#include "model/PredPrey.h"

#include <charconv>
#include <cmath>
#include <new>
#include <string>

#include "base/TextFormat.h"
#include "graphics/GraphRecord.h"
#include "graphics/Plotter.h"
#include "interaction/Dialogs.h"
#include "kernel/IntegrationStep.h"
#include "kernel/Integrator.h"
#include "kernel/SimState.h"
#include "reports/FrequencyTable.h"
#include "reports/StatsAccumulators.h"
#include "run/EventList.h"

namespace tarven {

namespace {

constexpr ModelParameterInfo ParameterTable[] = {
    {ModelParameter::GROWTH, "GROWTH", 0.18, false},
    {ModelParameter::PREDATION, "PREDATION", 0.00015, false},
    {ModelParameter::DEATH, "DEATH", 0.2, false},
    {ModelParameter::CONVERSION, "CONVERSION", 0.0001, false},
    {ModelParameter::EndTime, "EndTime", 650.0, true},
};
static_assert(std::size(ParameterTable) == ModelParameterCount);

// The model's own value, or the one the run was given.
double parameter(ModelParameter which) {
  const auto& given = PredPrey.Given[static_cast<std::size_t>(which)];
  return given ? *given : ParameterTable[static_cast<std::size_t>(which)].modelValue;
}

bool sameName(std::string_view typed, std::string_view name) {
  if (typed.size() != name.size()) return false;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (upper(typed[i]) != upper(name[i])) return false;
  }
  return true;
}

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
  // The phase plot follows the run to its end time, the time plot 50 beyond
  // it, so that additional time shows there for a while.
  const double end = ModelEndTime();
  TDatosGrafico* phase = 0.0 <= TIME && TIME <= end ? EnsureGraph(1) : nullptr;
  if (phase) {
    SetPhasePlot(*phase, ExperimentTitle, RABBITS, FOXES);
    plot(*phase, 1);
  }
  TDatosGrafico* timePlot = 0.0 <= TIME && TIME <= end + 50.0 ? EnsureGraph(2) : nullptr;
  if (timePlot) {
    SetTimePlot(*timePlot, ExperimentTitle, TIME, end + 50.0, RABBITS, FOXES);
    plot(*timePlot, 2);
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
  GROWTH = parameter(ModelParameter::GROWTH);
  PREDATION = parameter(ModelParameter::PREDATION);
  DEATH = parameter(ModelParameter::DEATH);
  CONVERSION = parameter(ModelParameter::CONVERSION);
}

std::span<const ModelParameterInfo> ModelParameters() { return ParameterTable; }

double ModelEndTime() { return parameter(ModelParameter::EndTime); }

std::string ReadModelParameter(std::string_view assignment, GivenParameter& out) {
  const std::size_t eq = assignment.find('=');
  std::string names;
  for (const ModelParameterInfo& p : ParameterTable)
    names += (names.empty() ? "" : ", ") + std::string(p.name);
  if (eq == std::string_view::npos)
    return "\"" + std::string(assignment) + "\" is not NAME=VALUE (NAME one of " + names + ")";
  const std::string_view name = assignment.substr(0, eq);
  const std::string_view text = assignment.substr(eq + 1);
  const ModelParameterInfo* info = nullptr;
  for (const ModelParameterInfo& p : ParameterTable)
    if (sameName(name, p.name)) info = &p;
  if (!info) return "no parameter \"" + std::string(name) + "\" (one of " + names + ")";
  // from_chars reads the C way whatever the locale; the whole text must be
  // the number.
  double value = 0.0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (!text.empty() && *first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, value);
  const std::string what = std::string(info->name) + ": ";
  if (ec == std::errc::result_out_of_range && end == last)
    return what + "\"" + std::string(text) + "\" is out of range";
  if (text.empty() || ec != std::errc() || end != last || first == last)
    return what + "\"" + std::string(text) + "\" is not a number";
  if (!std::isfinite(value)) return what + "the value must be a finite number";
  if (info->mustBePositive && !(value > 0.0)) return what + "the end time must be above 0";
  if (value < 0.0) return what + "a rate cannot be negative";
  out = {info->parameter, value};
  return "";
}

void GiveModelParameter(const GivenParameter& given) {
  PredPrey.Given[static_cast<std::size_t>(given.parameter)] = given.value;
}

std::string FormatGivenParameter(const GivenParameter& given) {
  char number[64];
  const auto r = std::to_chars(number, number + sizeof number, given.value);
  return std::string(ParameterTable[static_cast<std::size_t>(given.parameter)].name) + "=" +
         std::string(number, r.ptr);
}

std::vector<GivenParameter> GivenModelParameters() {
  std::vector<GivenParameter> out;
  for (const ModelParameterInfo& p : ParameterTable)
    if (const auto& given = PredPrey.Given[static_cast<std::size_t>(p.parameter)])
      out.push_back({p.parameter, *given});
  return out;
}

void SetPhasePlot(TDatosGrafico& g, const std::string& caption, double rabbits, double foxes) {
  g.Kind = 'X';
  g.NumVars = 2;
  g.BackColor = White;
  g.Caption = caption;
  setVar(g, 1, "RABBITS", rabbits, 0.0, 4000.0, Green, 6, 1);
  setVar(g, 2, "FOXES", foxes, 0.0, 4000.0, Red, 7, 1);
}

void SetTimePlot(TDatosGrafico& g, const std::string& caption, double time, double timeEnd,
                 double rabbits, double foxes) {
  g.Kind = 'T';
  g.NumVars = 3;
  g.BackColor = White;
  g.Caption = caption;
  setVar(g, 1, "TIME", time, 0.0, timeEnd, Black, 6, 1);
  setVar(g, 2, "RABBITS", rabbits, 0.0, 5000.0, Green, 7, 1);
  setVar(g, 3, "FOXES", foxes, 0.0, 5000.0, Red, 7, 1);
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
  EndTime = ModelEndTime();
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
    m.WholeStep = IntegrateWholeVector<PredPreyDerivatives, 2>;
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
