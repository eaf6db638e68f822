#pragma once
// The arithmetic of one Runge-Kutta-Fehlberg 4(5) step, apart from the run's
// state: a trial step that computes the stages, the fourth-order solution and
// the error ratio, and the rule that accepts the step or shrinks it. Both are
// pure, so their results can be pinned to the last bit; IntegrateRKF
// (Integrator.h) joins them to the model's variables and derivative.
//
// Every result of a run depends on these digits and on the order of the
// operations below, bit for bit: change neither without meaning to change
// every run.

#include <cmath>
#include <cstdint>

namespace tarven::rkf45 {

// Most variables one step can carry; the stage vectors live on the stack.
constexpr std::int32_t MaxVariables = 64;

// Fehlberg's pair, to the seven digits the run time has always used.
inline constexpr double c2 = 0.25, c3 = 0.375, c4 = 0.9230769, c5 = 1.0, c6 = 0.5;
inline constexpr double a21 = 0.25;
inline constexpr double a31 = 0.09375, a32 = 0.28125;
inline constexpr double a41 = 0.8793809, a42 = -3.2771962, a43 = 3.3208921;
inline constexpr double a51 = 2.0324074, a52 = -8.0, a53 = 7.1734893, a54 = -0.2058966;
inline constexpr double a61 = -0.296296296, a62 = 2.0, a63 = -1.3816764, a64 = 0.4529727,
                        a65 = -0.275;
// The difference of the fifth- and fourth-order solutions (no weight for k2).
inline constexpr double e1 = 0.002777777, e3 = -0.0299415, e4 = -0.0291998, e5 = 0.02,
                        e6 = 0.036363636;
// The fourth-order solution, which becomes the new state (none for k2, k6).
inline constexpr double b1 = 0.1157407, b3 = 0.5489278, b4 = 0.5353313, b5 = -0.2;
// A step is accepted while its error ratio is at most this.
inline constexpr double AcceptRatio = 1.1;

struct Trial {
  double emax = 0.0;      // the largest |error estimate|
  std::int32_t vmax = 0;  // where it is, counted from 0; the last of equal ones
  double ratio = 1.0;     // emax / (|y4[vmax]| * relErr + absErr) + 1: never below 1
};

// One trial step of size h from the values y0[0..n) at time t.
// `derivatives(y, time, dydt)` writes the n derivatives at the stage values y.
// The fourth-order solution is left in y4: the step's result if accepted.
// `n` is an int, or a std::integral_constant when the count is known where
// the step is compiled: its loops then unroll into straight code, with the
// same operations in the same order.
template <class Count, class Derivatives>
Trial TryStep(const double* y0, Count n, double t, double h, double relErr, double absErr,
              Derivatives&& derivatives, double* y4) {
  double y[MaxVariables];
  double k1[MaxVariables], k2[MaxVariables], k3[MaxVariables], k4[MaxVariables], k5[MaxVariables],
      k6[MaxVariables];
  // Each stage's derivatives go straight into its k, then times h.
  auto stage = [&](const double* at, double* k, double c) {
    derivatives(at, t + c * h, k);
    for (std::int32_t v = 0; v < n; ++v) k[v] = h * k[v];
  };
  stage(y0, k1, 0.0);
  for (std::int32_t v = 0; v < n; ++v) y[v] = y0[v] + a21 * k1[v];
  stage(y, k2, c2);
  for (std::int32_t v = 0; v < n; ++v) y[v] = y0[v] + a31 * k1[v] + a32 * k2[v];
  stage(y, k3, c3);
  for (std::int32_t v = 0; v < n; ++v) y[v] = y0[v] + a41 * k1[v] + a42 * k2[v] + a43 * k3[v];
  stage(y, k4, c4);
  for (std::int32_t v = 0; v < n; ++v)
    y[v] = y0[v] + a51 * k1[v] + a52 * k2[v] + a53 * k3[v] + a54 * k4[v];
  stage(y, k5, c5);
  for (std::int32_t v = 0; v < n; ++v)
    y[v] = y0[v] + a61 * k1[v] + a62 * k2[v] + a63 * k3[v] + a64 * k4[v] + a65 * k5[v];
  stage(y, k6, c6);

  Trial trial;
  for (std::int32_t v = 0; v < n; ++v) {
    const double err = e1 * k1[v] + e3 * k3[v] + e4 * k4[v] + e5 * k5[v] + e6 * k6[v];
    if (std::fabs(err) >= trial.emax) {
      trial.emax = std::fabs(err);
      trial.vmax = v;
    }
    y4[v] = y0[v] + b1 * k1[v] + b3 * k3[v] + b4 * k4[v] + b5 * k5[v];
  }
  trial.ratio = trial.emax / (std::fabs(y4[trial.vmax]) * relErr + absErr) + 1.0;
  return trial;
}

struct Decision {
  bool accept = true;
  double step = 0.0;  // the step to take: unchanged when accepted, shorter when not
};

// Accepts a step whose error ratio is at most AcceptRatio; otherwise shrinks
// it by the fourth root of the ratio (the square root of the square root).
// A step is never lengthened.
inline Decision AcceptOrShrink(double ratio, double step) {
  if (ratio > AcceptRatio) return {false, step / std::sqrt(std::sqrt(ratio))};
  return {true, step};
}

}  // namespace tarven::rkf45
