#pragma once
// One accepted step of continuous variables first..first+n-1, as
// IntegrateRKF takes it (Integrator.h), for any way of calling the model's
// derivative. A model whose vector derivative is known where it is compiled
// instantiates IntegrateWholeVector with it: the derivative is then inlined
// into the six stages, which keep their values in registers instead of
// passing them through memory to a call at every stage. The operations and
// their order are those of rkf45::TryStep either way, so every result is the
// same to the bit.

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "kernel/Integrator.h"
#include "kernel/Rkf45.h"
#include "kernel/SimState.h"

namespace tarven {

namespace integration {

// The faults of a step, apart from it: each builds its sentence and throws
// SimulationFault.
[[noreturn]] void DerivativeNotFinite(std::int32_t variable, double time, double value);
[[noreturn]] void StepShrankToNothing();
[[noreturn]] void ErrorNotFinite();

inline double& Variable(std::int32_t v) { return Y[static_cast<std::size_t>(VarIndex[v])]; }

// Trial steps from TIME until one is accepted; the accepted one's values go
// to the variables. `n` is an int or a std::integral_constant (rkf45::TryStep).
template <class Count, class Derivatives>
void Integrate(std::int32_t first, Count n, Derivatives&& derivatives) {
  double y0[rkf45::MaxVariables], y4[rkf45::MaxVariables];
  for (std::int32_t i = 0; i < n; ++i) y0[i] = Variable(first + i);
  for (;;) {
    if (!(Step != 0.0) || TIME + Step == TIME) {
      for (std::int32_t i = 0; i < n; ++i) Variable(first + i) = y0[i];
      StepShrankToNothing();
    }
    const rkf45::Trial trial = rkf45::TryStep(y0, n, TIME, Step, RelErr, AbsErr, derivatives, y4);
    LimitingVariable = first + trial.vmax;
    if (!std::isfinite(trial.ratio)) ErrorNotFinite();
    const rkf45::Decision decision = rkf45::AcceptOrShrink(trial.ratio, Step);
    Step = decision.step;
    if (decision.accept) break;
  }
  for (std::int32_t i = 0; i < n; ++i) {
    Variable(first + i) = y4[i];
    if (!std::isfinite(y4[i])) DerivativeNotFinite(first + i, TIME, y4[i]);
  }
}

// A step of all n variables (from 1) with a vector derivative
// `derivatives(y, t, dydt)`. A derivative that is not a finite number leaves
// the stage's values in Y and throws, naming the first such variable.
template <class Count, class Derivatives>
void IntegrateVector(Count n, Derivatives&& derivatives) {
  Integrate(1, n, [&](const double* stage, double t, double* dydt) {
    derivatives(stage, t, dydt);
    for (std::int32_t i = 0; i < n; ++i) {
      if (!std::isfinite(dydt[i])) {
        for (std::int32_t j = 0; j < n; ++j) Variable(1 + j) = stage[j];
        DerivativeNotFinite(1 + i, t, dydt[i]);
      }
    }
  });
}

}  // namespace integration

// A model's step of all its N continuous variables with its vector
// derivative compiled in (ModelDefinition::WholeStep): it must be the
// function the model gives as ModelDefinition::Derivatives.
// Everything it calls is inlined into it (flatten): the derivative too, as
// its definition is seen where the model instantiates this.
template <void (*Derivatives)(const double*, double, double*), std::int32_t N>
[[gnu::flatten]] void IntegrateWholeVector() {
  static_assert(N >= 1 && N <= rkf45::MaxVariables);
  // Called by name, not through a pointer, so that it is inlined.
  integration::IntegrateVector(std::integral_constant<std::int32_t, N>{},
                               [](const double* y, double t, double* dydt) {
                                 Derivatives(y, t, dydt);
                               });
}

}  // namespace tarven
