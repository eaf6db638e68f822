#include <gtest/gtest.h>

#include <cmath>

#include "kernel/Integrator.h"
#include "kernel/ModelDefinition.h"
#include "kernel/SimState.h"
#include "kernel/Termination.h"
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
  void Derivative(std::function<double(std::int32_t, double)> d) { model_.Derivative = std::move(d); }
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

TEST_F(IntegratorTest, RejectedStepsRestartFromTheSavedValues) {
  // y' = y grows too fast for a step of 2 at these tolerances; every attempt
  // must start again from y = 1, so the accepted result matches one step of
  // the accepted size taken from 1.
  Derivative([](std::int32_t v, double) { return Y[static_cast<std::size_t>(VarIndex[v])]; });
  Y[1] = 1.0;
  TIME = 0.0;
  Step = 2.0;
  IntegrateRKF(1, 1);
  const double taken = Step;
  EXPECT_LT(taken, 2.0);
  const double result = Y[1];
  Y[1] = 1.0;
  Step = taken;
  IntegrateRKF(1, 1);
  EXPECT_EQ(Step, taken);  // accepted as it is: never lengthened
  EXPECT_EQ(Y[1], result);
  EXPECT_NEAR(result, std::exp(taken), 1e-4 * std::exp(taken));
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
  // 0.1 + (0.3 - 0.1) is not 0.3 in binary; the step that covers the
  // remaining interval must still end the loop.
  Derivative([](std::int32_t, double) { return 0.0; });
  IntegratedTo = 0.1;
  TIME = 0.3;
  ContinuousNodeDriver(1, 2, {});
  EXPECT_EQ(IntegratedTo, TIME);
}

TEST_F(IntegratorTest, NonFiniteDerivativeIsAnExecutionError) {
  Derivative([](std::int32_t v, double) { return v == 2 ? NAN : 1.0; });
  TIME = 1.0;
  Step = 0.125;
  try {
    IntegrateRKF(1, 2);
    FAIL();
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.reason.find("Execution error: the derivative of continuous variable 2"),
              std::string::npos)
        << e.reason;
  }
}

TEST_F(IntegratorTest, StepShrinkingToNothingIsAnExecutionError) {
  // Finite but violently stiff: the step would shrink for ever.
  Derivative([](std::int32_t v, double t) {
    return std::sin(1e300 * t) * 1e300 + (v == 1 ? Y[1] * 1e300 : 0.0);
  });
  Y[1] = 1.0;
  TIME = 1.0;
  Step = 0.125;
  EXPECT_THROW(IntegrateRKF(1, 2), ProgramEnd);
}

}  // namespace
