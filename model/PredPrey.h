#pragma once
// The predator-prey model: RABBITS (prey, logistic growth up to RABBITSMAX)
// and FOXES (predators), integrated by one continuous node RF that plots a
// phase plot and a time plot as it goes.

#include "kernel/ModelDefinition.h"

namespace tarven {

inline double RABBITS = 0.0;
inline double FOXES = 0.0;
inline double RABBITSMAX = 0.0;
inline double GROWTH = 0.0;
inline double PREDATION = 0.0;
inline double DEATH = 0.0;
inline double CONVERSION = 0.0;
inline bool ContinuousActive = false;

// Called after every accepted step of RF with TIME and the new values (the
// values the graphs receive); used to record a run to a data file.
inline void (*StepObserver)(double time, double rabbits, double foxes) = nullptr;
// Called at the end of every initialization, once the starting values are
// confirmed.
inline void (*InitObserver)() = nullptr;

// The model's tables and procedures, ready to plug into the kernel.
ModelDefinition& PredPreyModel();
// Makes the predator-prey model the one the kernel runs.
void InstallPredPreyModel();

double PredPreyDerivative(std::int32_t variable, double time);
void PredPreyModelInit();
void RFProcedure(std::int32_t instance);

}  // namespace tarven
