#include <gtest/gtest.h>

#include <cmath>

#include "base/Errors.h"
#include "kernel/Integrator.h"
#include "kernel/ModelDefinition.h"
#include "kernel/Rkf45.h"
#include "kernel/SimState.h"
#include "support/TestSupport.h"

using namespace tarven;
using namespace tarven::testing;

namespace {

class IntegratorTest : public RunTimeTest {
 protected:
  void SetUp() override {
    RunTimeTest::SetUp();
    model_.NumContinuous = 2;
    Model = &model_;
  }
  void Derivative(std::function<double(std::int32_t, double)> d) {
    model_.Derivative = std::move(d);
  }
  ModelDefinition model_;
};

TEST_F(IntegratorTest, ZeroDerivativesTakeTheWholeStep) {
  Derivative([](std::int32_t, double) { return 0.0; });
  TIME = 0.0;
  Step = 37.5;
  IntegrateRKF(1, 2);
  EXPECT_EQ(Step, 37.5);
  EXPECT_EQ(Y[1], 0.0);
  EXPECT_EQ(Y[2], 0.0);
}

// The known answers below were computed by a plain transcription of the
// method (the same coefficients, the same order of operations) in IEEE double
// arithmetic, independently of this code. Every digit of every coefficient
// shows in them.

TEST(Rkf45, OneTrialStepOfYEqualsY) {
  const double y0[] = {1.0};
  double y4[1];
  const rkf45::Trial trial = rkf45::TryStep(
      y0, 1, 0.0, 0.5, 1e-4, 1e-5, [](const double* y, double, double* dydt) { dydt[0] = y[0]; },
      y4);
  EXPECT_EQ(y4[0], 0x1.a613ae90e0d04p+0);  // 1.6487378219324578; e^0.5 = 1.64872127...
  EXPECT_EQ(trial.emax, 0x1.10546739c24p-15);
  EXPECT_EQ(trial.vmax, 0);
  EXPECT_EQ(trial.ratio, 0x1.2f8659ced3adap+0);
  EXPECT_NEAR(y4[0], std::exp(0.5), 2e-5);
}

TEST(Rkf45, OneTrialStepDependsOnTheTimeOfEveryStage) {
  // y1' = y1, y2' = t^2 - y2 from t = 0.5: the time of every stage shows in
  // the second variable's result or in the error.
  const double y0[] = {1.0, 0.0};
  double y4[2];
  const rkf45::Trial trial = rkf45::TryStep(
      y0, 2, 0.5, 0.25, 1e-4, 1e-5,
      [](const double* y, double t, double* dydt) {
        dydt[0] = y[0];
        dydt[1] = t * t - y[1];
      },
      y4);
  EXPECT_EQ(y4[0], 0x1.48b5f1cfa7cbcp+0);
  EXPECT_EQ(y4[1], 0x1.6c89365540fb1p-4);
  EXPECT_EQ(trial.emax, 0x1.271ff1f6aep-20);
  EXPECT_EQ(trial.vmax, 0);
  EXPECT_EQ(trial.ratio, 0x1.020898c12613fp+0);
}

TEST(Rkf45, AcceptOrShrink) {
  struct Case {
    double ratio, step;
    bool accept;
    double newStep;
  };
  const Case cases[] = {
      {1.0, 0.125, true, 0.125},
      {1.0 + 0.1, 0.125, true, 0.125},                           // exactly 1.1: accepted
      {0x1.199999999999bp+0, 1.0, false, 0x1.f3f1ca5a6910ap-1},  // the next double above
      {16.0, 1.0, false, 0.5},                                   // by the fourth root
      {0x1.db014451b65e1p+3, 2.0, false, 0x1.04d861e2d5b0ep+0},  // y' = y at a step of 2
  };
  for (const Case& c : cases) {
    const rkf45::Decision d = rkf45::AcceptOrShrink(c.ratio, c.step);
    EXPECT_EQ(d.accept, c.accept) << c.ratio;
    EXPECT_EQ(d.step, c.newStep) << c.ratio;
  }
  EXPECT_EQ(1.0 + 0.1, 1.1);
}

TEST_F(IntegratorTest, RejectedStepsRestartFromTheSavedValues) {
  // y' = y grows too fast for a step of 2 at these tolerances: eleven
  // rejections, each retried from y = 1 with the step shrunk, then the
  // twelfth is accepted. Taking that step afresh from 1 gives the same bits.
  Derivative([](std::int32_t v, double) { return Y[static_cast<std::size_t>(VarIndex[v])]; });
  Y[1] = 1.0;
  TIME = 0.0;
  Step = 2.0;
  IntegrateRKF(1, 1);
  EXPECT_EQ(Step, 0x1.b3a4f6934524p-2);
  EXPECT_EQ(Y[1], 0x1.87bf569cd3e13p+0);
  const double taken = Step;
  Y[1] = 1.0;
  IntegrateRKF(1, 1);
  EXPECT_EQ(Step, taken);  // accepted as it is: never lengthened
  EXPECT_EQ(Y[1], 0x1.87bf569cd3e13p+0);
}

TEST_F(IntegratorTest, ToleranceScaleComesFromTheLastOfEqualErrors) {
  // Both variables have the same derivative and so the same error; the
  // tolerance is scaled by the second one's size. With variable 2 huge the
  // step passes; with variable 1 huge and variable 2 small it is rejected.
  Derivative([](std::int32_t, double t) { return std::sin(40 * t) * 1e3; });
  auto attempt = [](double y1, double y2) {
    Y[1] = y1;
    Y[2] = y2;
    TIME = 0.0;
    Step = 0.5;
    IntegrateRKF(1, 2);
    return Step;
  };
  EXPECT_EQ(attempt(0.0, 1e12), 0.5);
  EXPECT_LT(attempt(1e12, 0.0), 0.5);
}

TEST_F(IntegratorTest, DriverCoversTheIntervalAndReportsTheNextInterval) {
  Derivative([](std::int32_t, double) { return 0.0; });
  BaseStep = 0.125;
  IntegratedTo = 4.0;
  TIME = 4.0;
  int steps = 0;
  ContinuousNodeDriver(1, 2, [&] { ++steps; });
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(NextInterval, 0.125);
  TIME = 4.3;
  ContinuousNodeDriver(1, 2, [&] { ++steps; });
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(IntegratedTo, 4.3);
  EXPECT_DOUBLE_EQ(NextInterval, 4.3 - 4.0);
}

TEST_F(IntegratorTest, DriverEndsExactlyAtTheClockEvenWhenSumsRound) {
  // 0.2 + (0.9 - 0.2) is one unit short of 0.9, and 0.3 + (0.9 - 0.3) one
  // unit beyond it: the step that covers the remaining interval must still end
  // the interval exactly at the clock, in one step.
  Derivative([](std::int32_t, double) { return 0.0; });
  for (double from : {0.2, 0.3}) {
    ASSERT_NE(from + (0.9 - from), 0.9);
    IntegratedTo = from;
    TIME = 0.9;
    int steps = 0;
    ContinuousNodeDriver(1, 2, [&] { ++steps; });
    EXPECT_EQ(steps, 1) << from;
    EXPECT_EQ(IntegratedTo, TIME) << from;
    EXPECT_EQ(NextInterval, 0.9 - from) << from;
  }
}

TEST_F(IntegratorTest, DriverPollsBetweenTheStepsOfOneInterval) {
  // y' = y over 4 days takes several shortened steps; a poll comes before
  // each of them but the first, so an interval of one step polls nothing.
  Derivative([](std::int32_t v, double) { return Y[static_cast<std::size_t>(VarIndex[v])]; });
  static int polls;
  polls = 0;
  IntegrationPoll = [] { ++polls; };
  Y[1] = 1.0;
  IntegratedTo = 0.0;
  TIME = 4.0;
  int steps = 0;
  ContinuousNodeDriver(1, 1, [&] { ++steps; });
  EXPECT_GT(steps, 5);
  EXPECT_EQ(polls, steps - 1);
  EXPECT_NEAR(Y[1], std::exp(4.0), 1e-3 * std::exp(4.0));
  polls = steps = 0;
  TIME = 4.001;
  ContinuousNodeDriver(1, 1, [&] { ++steps; });
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(polls, 0);
}

TEST_F(IntegratorTest, NonFiniteDerivativeIsAnExecutionError) {
  Derivative([](std::int32_t v, double) { return v == 2 ? NAN : 1.0; });
  TIME = 1.0;
  Step = 0.125;
  try {
    IntegrateRKF(1, 2);
    FAIL();
  } catch (const SimulationFault& e) {
    EXPECT_EQ(std::string(e.what()).rfind("the derivative of continuous variable 2", 0), 0u)
        << e.what();
  }
}

TEST_F(IntegratorTest, StepShrinkingToNothingIsAnExecutionError) {
  // Finite but jumping wildly from one instant to the next: no step is
  // short enough, and the step would shrink for ever. (The values must not
  // feed back into the derivative, or they overflow first.)
  Derivative([](std::int32_t, double t) { return std::sin(1e300 * t) * 1e300; });
  Y[1] = 1.0;
  TIME = 1.0;
  Step = 0.125;
  EXPECT_TRUE(ThrowsWith<SimulationFault>([] { IntegrateRKF(1, 2); },
                                          "the integration step shrank to nothing at time 1:"));
}

}  // namespace
