#include "kernel/Integrator.h"

#include <cmath>

#include "kernel/ModelDefinition.h"
#include "kernel/SimState.h"
#include "kernel/Termination.h"
#include "kernel/TextFormat.h"

namespace tarven {

namespace {

constexpr double c2 = 0.25, c3 = 0.375, c4 = 0.9230769, c5 = 1.0, c6 = 0.5;
constexpr double a21 = 0.25;
constexpr double a31 = 0.09375, a32 = 0.28125;
constexpr double a41 = 0.8793809, a42 = -3.2771962, a43 = 3.3208921;
constexpr double a51 = 2.0324074, a52 = -8.0, a53 = 7.1734893, a54 = -0.2058966;
constexpr double a61 = -0.296296296, a62 = 2.0, a63 = -1.3816764, a64 = 0.4529727, a65 = -0.275;
constexpr double e1 = 0.002777777, e3 = -0.0299415, e4 = -0.0291998, e5 = 0.02, e6 = 0.036363636;
constexpr double b1 = 0.1157407, b3 = 0.5489278, b4 = 0.5353313, b5 = -0.2;

struct Work {
  std::array<double, MaxContinuous + 1> y0, k1, k2, k3, k4, k5, k6;
};
Work work;

std::string number(double v) { return FormatGeneral(v, 17); }

[[noreturn]] void notFinite(std::int32_t v, double t, double value) {
  ExecutionError("the derivative of continuous variable " + std::to_string(v) + " at time " +
                 number(t) + " is " + number(value) +
                 ", not a finite number: the model's values overflowed or divided by zero");
}

}  // namespace

void IntegrateRKF(std::int32_t first, std::int32_t last) {
  auto& w = work;
  auto& D = Model->Derivative;
  auto y = [](std::int32_t v) -> double& { return Y[static_cast<std::size_t>(VarIndex[v])]; };
  auto stage = [&](std::array<double, MaxContinuous + 1>& k, double c) {
    const double t = TIME + c * Step;
    for (std::int32_t v = first; v <= last; ++v) {
      const double d = D(v, t);
      if (!std::isfinite(d)) notFinite(v, t, d);
      k[v] = Step * d;
    }
  };
  for (std::int32_t v = first; v <= last; ++v) w.y0[v] = y(v);
  for (;;) {
    if (!(Step != 0.0) || TIME + Step == TIME) {
      ExecutionError("the integration step shrank to nothing at time " + number(TIME) +
                     ": the model's equations change too fast to be integrated");
    }
    stage(w.k1, 0.0);
    for (std::int32_t v = first; v <= last; ++v) y(v) = w.y0[v] + a21 * w.k1[v];
    stage(w.k2, c2);
    for (std::int32_t v = first; v <= last; ++v) y(v) = w.y0[v] + a31 * w.k1[v] + a32 * w.k2[v];
    stage(w.k3, c3);
    for (std::int32_t v = first; v <= last; ++v)
      y(v) = w.y0[v] + a41 * w.k1[v] + a42 * w.k2[v] + a43 * w.k3[v];
    stage(w.k4, c4);
    for (std::int32_t v = first; v <= last; ++v)
      y(v) = w.y0[v] + a51 * w.k1[v] + a52 * w.k2[v] + a53 * w.k3[v] + a54 * w.k4[v];
    stage(w.k5, c5);
    for (std::int32_t v = first; v <= last; ++v)
      y(v) = w.y0[v] + a61 * w.k1[v] + a62 * w.k2[v] + a63 * w.k3[v] + a64 * w.k4[v] +
             a65 * w.k5[v];
    stage(w.k6, c6);

    double emax = 0.0;
    std::int32_t vmax = first;
    for (std::int32_t v = first; v <= last; ++v) {
      const double err =
          e1 * w.k1[v] + e3 * w.k3[v] + e4 * w.k4[v] + e5 * w.k5[v] + e6 * w.k6[v];
      if (std::fabs(err) >= emax) {
        emax = std::fabs(err);
        vmax = v;
      }
    }
    const double y4 = w.y0[vmax] + b1 * w.k1[vmax] + b3 * w.k3[vmax] + b4 * w.k4[vmax] +
                      b5 * w.k5[vmax];
    const double ratio = emax / (std::fabs(y4) * RelErr + AbsErr) + 1.0;
    if (!std::isfinite(ratio)) {
      ExecutionError("the integration error at time " + number(TIME) +
                     " is not a finite number: the model's values overflowed");
    }
    if (ratio > 1.1) {
      Step = Step / std::sqrt(std::sqrt(ratio));
      for (std::int32_t v = first; v <= last; ++v) y(v) = w.y0[v];
      continue;
    }
    break;
  }
  for (std::int32_t v = first; v <= last; ++v) {
    y(v) = w.y0[v] + b1 * w.k1[v] + b3 * w.k3[v] + b4 * w.k4[v] + b5 * w.k5[v];
    if (!std::isfinite(y(v))) notFinite(v, TIME, y(v));
  }
}

void ContinuousNodeDriver(std::int32_t first, std::int32_t last,
                          const std::function<void()>& perStep) {
  Step = TIME - IntegratedTo;
  do {
    NextInterval = Step;
    Step = TIME - IntegratedTo;
    if (Step == 0.0) {
      NextInterval = BaseStep;
    } else {
      const double remaining = Step;
      IntegrateRKF(first, last);
      if (perStep) perStep();
      // A step that covered the whole remaining interval ends exactly at TIME;
      // adding it could round one unit short of TIME and never meet it.
      if (Step == remaining) IntegratedTo = TIME;
      else IntegratedTo = IntegratedTo + Step;
      if (IntegratedTo > TIME) IntegratedTo = TIME;
    }
  } while (IntegratedTo != TIME);
}

void ResetIntegratorState() {
  Y.fill(0.0);
  for (std::size_t i = 0; i < VarIndex.size(); ++i) VarIndex[i] = static_cast<std::int32_t>(i);
  Step = 0.0;
  RelErr = 1e-4;
  AbsErr = 1e-5;
  IntegratedTo = 0.0;
  NextInterval = 0.0;
  BaseStep = 0.125;
}

}  // namespace tarven
