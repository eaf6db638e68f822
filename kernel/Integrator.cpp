#include "kernel/Integrator.h"

#include <charconv>
#include <cmath>
#include <type_traits>

#include "base/Assert.h"
#include "base/Errors.h"
#include "base/TextFormat.h"
#include "kernel/IntegrationStep.h"
#include "kernel/ModelDefinition.h"
#include "kernel/Rkf45.h"
#include "kernel/SimState.h"

namespace tarven {

namespace {

std::string number(double v) { return FormatGeneral(v, 17); }

// A number for a sentence: as few digits as show it.
std::string brief(double v, int digits) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, digits);
  return std::string(text, end.ptr);
}

std::string variableName(std::int32_t v) {
  const auto& names = Model->ContinuousNames;
  if (v >= 1 && v < static_cast<std::int32_t>(names.size()) && !names[v].empty()) return names[v];
  return "continuous variable " + std::to_string(v);
}

[[noreturn]] void stalled(double lastStep) {
  throw SimulationFault(variableName(LimitingVariable) + " cannot be integrated at time " +
                        brief(IntegratedTo, 10) + ": its step has shrunk to " + brief(lastStep, 3) +
                        ", and " + std::to_string(MaxStepsPerInterval) +
                        " steps have not reached the event at " + brief(TIME, 10) +
                        " (the model's values change too fast to be integrated)");
}

}  // namespace

namespace integration {

void DerivativeNotFinite(std::int32_t v, double t, double value) {
  throw SimulationFault("the derivative of continuous variable " + std::to_string(v) + " at time " +
                        number(t) + " is " + number(value) +
                        ", not a finite number: the model's values overflowed or divided by zero");
}

void StepShrankToNothing() {
  throw SimulationFault("the integration step shrank to nothing at time " + number(TIME) +
                        ": the model's equations change too fast to be integrated");
}

void ErrorNotFinite() {
  throw SimulationFault("the integration error at time " + number(TIME) +
                        " is not a finite number: the model's values overflowed");
}

}  // namespace integration

void IntegrateRKF(std::int32_t first, std::int32_t last) {
  const std::int32_t n = last - first + 1;
  TARVEN_ASSERT(n >= 1 && n <= rkf45::MaxVariables,
                "a continuous node integrates at least one and at most MaxVariables variables");
  // A step of the whole vector calls the model's vector derivative, compiled
  // into the model's own step or through a plain pointer: six calls a step
  // instead of two per variable through std::function, each storing the
  // stage into Y. Y then holds the stage values only after a derivative that
  // is not a finite number, as the per-variable path leaves it; otherwise
  // the step's result, as there.
  if (const ModelDefinition::WholeStepFn whole = Model->WholeStep;
      whole && first == 1 && last == Model->NumContinuous) {
    whole();
    return;
  }
  if (const ModelDefinition::DerivativesFn all = Model->Derivatives;
      all && first == 1 && last == Model->NumContinuous) {
    // Models of a few variables take a step compiled for their count: its
    // loops become straight code.
    switch (n) {
      case 1: integration::IntegrateVector(std::integral_constant<std::int32_t, 1>{}, all); break;
      case 2: integration::IntegrateVector(std::integral_constant<std::int32_t, 2>{}, all); break;
      case 3: integration::IntegrateVector(std::integral_constant<std::int32_t, 3>{}, all); break;
      case 4: integration::IntegrateVector(std::integral_constant<std::int32_t, 4>{}, all); break;
      default: integration::IntegrateVector(n, all); break;
    }
    return;
  }
  const auto& D = Model->Derivative;
  // The model's derivative reads the stage values from Y.
  integration::Integrate(first, n, [&](const double* stage, double t, double* dydt) {
    for (std::int32_t i = 0; i < n; ++i) integration::Variable(first + i) = stage[i];
    for (std::int32_t i = 0; i < n; ++i) {
      const double d = D(first + i, t);
      if (!std::isfinite(d)) integration::DerivativeNotFinite(first + i, t, d);
      dydt[i] = d;
    }
  });
}

namespace {

template <class PerStep>
void driveInterval(std::int32_t first, std::int32_t last, const PerStep& perStep) {
  TARVEN_ASSERT(IntegratedTo <= TIME, "the integration never runs ahead of the clock");
  Step = TIME - IntegratedTo;
  std::int32_t steps = 0;
  do {
    NextInterval = Step;
    Step = TIME - IntegratedTo;
    if (Step == 0.0) {
      NextInterval = BaseStep;
    } else {
      if (steps > 0) {
        if (steps == MaxStepsPerInterval) stalled(NextInterval);  // the last step taken
        if (IntegrationPoll) IntegrationPoll();
      }
      ++steps;
      const double remaining = Step;
      IntegrateRKF(first, last);
      if (perStep) perStep();
      // A step that covered the whole remaining interval ends exactly at TIME;
      // adding it could round one unit short of TIME and never meet it.
      if (Step == remaining) IntegratedTo = TIME;
      else IntegratedTo = IntegratedTo + Step;
      if (IntegratedTo > TIME) IntegratedTo = TIME;
      TARVEN_ASSERT(Step > 0.0, "every accepted step moves the integration forward");
    }
  } while (IntegratedTo != TIME);
}

}  // namespace

void ContinuousNodeDriver(std::int32_t first, std::int32_t last,
                          const std::function<void()>& perStep) {
  driveInterval(first, last, perStep);
}

void ContinuousNodeDriver(std::int32_t first, std::int32_t last, void (*perStep)()) {
  driveInterval(first, last, perStep);
}

}  // namespace tarven
