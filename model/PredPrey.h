#pragma once
// The predator-prey model: RABBITS (prey, logistic growth up to RABBITSMAX)
// and FOXES (predators), integrated by one continuous node RF that plots a
// phase plot and a time plot as it goes.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/StateRegistry.h"
#include "kernel/ModelDefinition.h"

namespace tarven {

class TDatosGrafico;

// The values a run may be given in place of the model's own (`--set
// NAME=VALUE`): the four rates and the end time. The starting values stay
// with the prompts.
enum class ModelParameter { GROWTH, PREDATION, DEATH, CONVERSION, EndTime };
inline constexpr std::size_t ModelParameterCount = 5;

struct ModelParameterInfo {
  ModelParameter parameter;
  const char* name;     // as the run's files write it
  double modelValue;    // the model's own value
  bool mustBePositive;  // the end time; a rate may be 0
};
std::span<const ModelParameterInfo> ModelParameters();

struct PredPreyState {
  // The populations, mirrored from the integrator's Y after every step.
  double RABBITS = 0.0;
  double FOXES = 0.0;
  // The parameters, set by the model's initialization.
  double RABBITSMAX = 0.0;
  double GROWTH = 0.0;
  double PREDATION = 0.0;
  double DEATH = 0.0;
  double CONVERSION = 0.0;
  // The values given in place of the model's own, by ModelParameter;
  // every initialization applies them.
  std::array<std::optional<double>, ModelParameterCount> Given{};
  // RF schedules its next event while this is set.
  bool ContinuousActive = false;
  // Called after every accepted step of RF with the time the step ends at
  // and the new values (the values the graphs receive); used to record a run
  // to a data file.
  void (*StepObserver)(double time, double rabbits, double foxes) = nullptr;
  // Called at the end of every initialization, once the starting values are
  // confirmed.
  void (*InitObserver)() = nullptr;
};

inline PredPreyState PredPrey;
inline const StateRegistration PredPreyReset{StateLevel::Model, "PredPreyState",
                                             [] { PredPrey = {}; }};

inline double& RABBITS = PredPrey.RABBITS;
inline double& FOXES = PredPrey.FOXES;
inline double& RABBITSMAX = PredPrey.RABBITSMAX;
inline double& GROWTH = PredPrey.GROWTH;
inline double& PREDATION = PredPrey.PREDATION;
inline double& DEATH = PredPrey.DEATH;
inline double& CONVERSION = PredPrey.CONVERSION;
inline bool& ContinuousActive = PredPrey.ContinuousActive;
inline void (*&StepObserver)(double time, double rabbits, double foxes) = PredPrey.StepObserver;
inline void (*&InitObserver)() = PredPrey.InitObserver;

// The model's tables and procedures, ready to plug into the kernel.
ModelDefinition& PredPreyModel();
// Makes the predator-prey model the one the kernel runs.
void InstallPredPreyModel();

double PredPreyDerivative(std::int32_t variable, double time);
// Both derivatives at once, from RABBITS = y[0] and FOXES = y[1].
void PredPreyDerivatives(const double* y, double time, double* dydt);
// The parameters as every initialization sets them (RABBITSMAX, GROWTH,
// PREDATION, DEATH, CONVERSION), before the prompts offer RABBITSMAX: the
// model's own values, or those given.
void SetPredPreyParameters();

// A value given for a parameter.
struct GivenParameter {
  ModelParameter parameter = ModelParameter::GROWTH;
  double value = 0.0;
};
// Reads "NAME=VALUE" (the name in any case, the value a finite number
// written the C way: rates not negative, the end time above 0). Returns what
// is wrong (one line, naming the parameter), or an empty text.
std::string ReadModelParameter(std::string_view assignment, GivenParameter& out);
// Every initialization from now on uses the value.
void GiveModelParameter(const GivenParameter& given);
// The end time of every initialization: 650, or the value given. The phase
// plot takes points up to it, the time plot 50 beyond.
double ModelEndTime();
// "NAME=VALUE" with the shortest number that reads back as the same value.
std::string FormatGivenParameter(const GivenParameter& given);
// The values given, in the order of ModelParameters.
std::vector<GivenParameter> GivenModelParameters();

// The model's two graphs as every step of RF sets them before plotting: the
// phase plot (FOXES against RABBITS) and the time plot, whose time axis ends
// at `timeEnd`. Whatever draws the model's graphs outside a run (the
// plotter's tests, the benchmarks) takes them from here.
void SetPhasePlot(TDatosGrafico& g, const std::string& caption, double rabbits, double foxes);
void SetTimePlot(TDatosGrafico& g, const std::string& caption, double time, double timeEnd,
                 double rabbits, double foxes);

void PredPreyModelInit();
void RFProcedure(std::int32_t instance);

}  // namespace tarven
