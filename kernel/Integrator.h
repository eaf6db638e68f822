#pragma once
// Continuous integration: the adaptive Runge-Kutta-Fehlberg 4(5) step and the
// driver that a continuous node runs at each of its events.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "base/StateRegistry.h"

namespace tarven {

// Most continuous variables a model may have. The working storage is fixed
// so that no step allocates.
constexpr int MaxContinuous = 64;

// Most steps one interval of a continuous node may take, as established ODE
// drivers bound the steps to the next output time. The runs this bounds
// take far fewer: the default run one per interval, runs whose steps are
// rejected and shortened at most some tens (RABBITS INITIAL 1e6: 18), the
// steepest starts that still finish some thousand (3e6: 1,231). Without it,
// an interval whose every step restarts from the whole remaining interval
// and is rejected far below an acceptable size crawls on for ever in steps of
// 1e-15 to 1e-9, storing each one as a graph point.
constexpr std::int32_t MaxStepsPerInterval = 10000;

// The integrator's state: one struct with the values at program start,
// reset by assigning a fresh one; used by the names bound below.
struct IntegratorState {
  // Continuous state, numbered from 1 (element 0 unused).
  std::array<double, MaxContinuous + 1> Y{};
  // Position in Y of continuous variable i: each at its own place at first.
  std::array<std::int32_t, MaxContinuous + 1> VarIndex = [] {
    std::array<std::int32_t, MaxContinuous + 1> index{};
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = static_cast<std::int32_t>(i);
    return index;
  }();
  double Step = 0.0;
  double RelErr = 1e-4;
  double AbsErr = 1e-5;
  // How far the continuous node has integrated, and the interval to its next
  // event.
  double IntegratedTo = 0.0;
  double NextInterval = 0.0;
  double BaseStep = 0.125;
  // The variable whose error decided the last trial step (the one that
  // limits the step).
  std::int32_t LimitingVariable = 0;
  // Called between the steps of one interval, from its second step on, so
  // that a long integration still lets the user interrupt or close the
  // program.
  void (*IntegrationPoll)() = nullptr;
};

inline IntegratorState Integrator;
inline const StateRegistration IntegratorReset{StateLevel::Kernel, "IntegratorState",
                                               [] { Integrator = {}; }};

inline std::array<double, MaxContinuous + 1>& Y = Integrator.Y;
inline std::array<std::int32_t, MaxContinuous + 1>& VarIndex = Integrator.VarIndex;
inline double& Step = Integrator.Step;
inline double& RelErr = Integrator.RelErr;
inline double& AbsErr = Integrator.AbsErr;
inline double& IntegratedTo = Integrator.IntegratedTo;
inline double& NextInterval = Integrator.NextInterval;
inline double& BaseStep = Integrator.BaseStep;
inline std::int32_t& LimitingVariable = Integrator.LimitingVariable;
inline void (*&IntegrationPoll)() = Integrator.IntegrationPoll;

// Advances continuous variables first..last by one accepted step of size
// Step (possibly reduced) from TIME: trial steps (rkf45::TryStep) until one
// is accepted (rkf45::AcceptOrShrink). A derivative that is not a finite
// number or a step that shrinks to nothing throws SimulationFault.
void IntegrateRKF(std::int32_t first, std::int32_t last);

// The body of a continuous node's procedure for its variables first..last:
// integrates from IntegratedTo to TIME, calling `perStep` after every
// accepted step, and leaves NextInterval for the node's next event. An
// interval that MaxStepsPerInterval steps do not cover throws SimulationFault
// naming the variable that limits the step, the time reached and the step.
void ContinuousNodeDriver(std::int32_t first, std::int32_t last,
                          const std::function<void()>& perStep);
// The same with a plain function (a model's own, at every event): no
// std::function made and called through.
void ContinuousNodeDriver(std::int32_t first, std::int32_t last, void (*perStep)());

}  // namespace tarven
