#pragma once
// The predator-prey model: RABBITS (prey, logistic growth up to RABBITSMAX)
// and FOXES (predators), integrated by one continuous node RF that plots a
// phase plot and a time plot as it goes.

#include "kernel/ModelDefinition.h"

namespace tarven {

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
// PREDATION, DEATH, CONVERSION), before the prompts offer RABBITSMAX.
void SetPredPreyParameters();
void PredPreyModelInit();
void RFProcedure(std::int32_t instance);

}  // namespace tarven
