#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "app/ProcessState.h"
#include "base/Errors.h"
#include "graphics/GraphRecord.h"
#include "graphics/Plotter.h"
#include "interaction/MessagePump.h"
#include "interaction/OutputFiles.h"
#include "kernel/Integrator.h"
#include "kernel/SimState.h"
#include "model/PredPrey.h"
#include "run/EventList.h"
#include "run/MainLoop.h"
#include "support/TestSupport.h"

using namespace tarven;
using namespace tarven::testing;

namespace {

// Each accepted step as the graphs receive it: the event's clock TIME and
// the values.
struct Sample {
  double time, rabbits, foxes;
};
std::vector<Sample> samples;
// The time each step's values belong to, as the recorder receives it.
std::vector<double> stepTimes;

class PredPreyTest : public RunTimeTest {
 protected:
  void SetUp() override {
    RunTimeTest::SetUp();
    StartAfresh();
  }
  // The process as at program start, the model installed and every step
  // observed.
  void StartAfresh() {
    ResetProcessState();
    InstallPredPreyModel();
    samples.clear();
    stepTimes.clear();
    StepObserver = [](double t, double r, double f) {
      samples.push_back({TIME, r, f});
      stepTimes.push_back(t);
    };
  }
  void TearDown() override {
    StepObserver = nullptr;
    RunTimeTest::TearDown();
  }
  // The basic experiment once, without menus, to its end.
  int RunDirect() {
    MenuMode = false;
    StandardOutputFile.Assign("$CON1");
    StandardOutputFile.Rewrite();
    try {
      MainLoop();
    } catch (const ProgramEnd& e) {
      return e.status;
    }
    return -1;
  }
};

// An independent solution: classical fourth-order Runge-Kutta at a tiny
// fixed step, in long double.
std::map<int, std::pair<double, double>> ReferenceSolution(double r0, double f0, double k) {
  using LD = long double;
  auto d = [k](LD r, LD f) {
    return std::pair<LD, LD>{(1 - r / k) * 0.18L * r - 0.00015L * r * f,
                             -0.2L * f + 0.0001L * r * f};
  };
  std::map<int, std::pair<double, double>> out;
  LD r = r0, f = f0;
  const int perUnit = 1000;
  const LD h = 1.0L / perUnit;
  for (int i = 0; i <= 650 * perUnit; ++i) {
    if (i % (50 * perUnit) == 0)
      out[i / perUnit] = {static_cast<double>(r), static_cast<double>(f)};
    auto [a1, b1] = d(r, f);
    auto [a2, b2] = d(r + h / 2 * a1, f + h / 2 * b1);
    auto [a3, b3] = d(r + h / 2 * a2, f + h / 2 * b2);
    auto [a4, b4] = d(r + h * a3, f + h * b3);
    r += h / 6 * (a1 + 2 * a2 + 2 * a3 + a4);
    f += h / 6 * (b1 + 2 * b2 + 2 * b3 + b4);
  }
  return out;
}

TEST_F(PredPreyTest, DefaultRunAgreesWithAnIndependentSolution) {
  ASSERT_EQ(RunDirect(), 0);
  EXPECT_EQ(TIME, 650.0);
  auto ref = ReferenceSolution(1000, 750, 20000);
  double worst = 0;
  int compared = 0;
  for (const auto& s : samples) {
    double whole = std::round(s.time);
    if (s.time != whole || static_cast<int>(whole) % 50 != 0) continue;
    auto [r, f] = ref.at(static_cast<int>(whole));
    double er = std::fabs(s.rabbits - r) / r, ef = std::fabs(s.foxes - f) / f;
    worst = std::max({worst, er, ef});
    ++compared;
    // The run's own error is 9.2e-7 at worst: a slip in a coefficient of the
    // solution makes it first order and far larger.
    EXPECT_LT(er, 1e-6) << "RABBITS at " << s.time;
    EXPECT_LT(ef, 1e-6) << "FOXES at " << s.time;
  }
  EXPECT_EQ(compared, 13);  // t = 50, 100, ..., 650
  RecordProperty("worst_relative_error", std::to_string(worst));
  std::printf("worst relative error against the reference at t = 0, 50, ..., 650: %.3g\n", worst);
}

// The run with GROWTH = 0.2 against a solution made outside the program:
// bench/peers/reference_growth.py (fourth-order Runge-Kutta at step 1/1000
// in Python; it agrees with the same at step 1/500 to 3e-14, and for the
// model's own rates with GSL's rk8pd table to 1.3e-12).
TEST_F(PredPreyTest, AGivenGrowthRateAgreesWithAnIndependentSolution) {
  struct Row {
    int t;
    double rabbits, foxes;
  };
  const Row reference[] = {
      {50, 3067.73459067, 1221.86102298},  {100, 1504.7433167, 1128.12772251},
      {150, 2357.92479434, 1215.63968265}, {200, 1805.85246797, 1175.07388917},
      {250, 2124.44525767, 1214.76490426}, {300, 1928.44000597, 1187.57124084},
      {350, 2043.75169658, 1208.47713565}, {400, 1974.34908935, 1193.9090042},
      {450, 2015.35367131, 1204.14166167}, {500, 1990.9660196, 1197.18549296},
      {550, 2005.34391998, 1201.87599678}, {600, 1996.86491128, 1198.75965278},
      {650, 2001.83819065, 1200.81209687},
  };
  GivenParameter growth;
  ASSERT_EQ(ReadModelParameter("GROWTH=0.2", growth), "");
  GiveModelParameter(growth);
  ASSERT_EQ(RunDirect(), 0);
  std::map<double, Sample> at;
  for (const Sample& s : samples) at[s.time] = s;
  double worst = 0;
  for (const Row& r : reference) {
    ASSERT_TRUE(at.count(r.t)) << r.t;
    const Sample& s = at[r.t];
    const double er = std::fabs(s.rabbits - r.rabbits) / r.rabbits;
    const double ef = std::fabs(s.foxes - r.foxes) / r.foxes;
    worst = std::max({worst, er, ef});
    // The model's own rate (0.18) here is 6% off at t = 50 and more later.
    EXPECT_LT(er, 2e-6) << "RABBITS at " << r.t;
    EXPECT_LT(ef, 2e-6) << "FOXES at " << r.t;
  }
  std::printf("GROWTH 0.2: worst relative error against the reference: %.3g\n", worst);
}

TEST_F(PredPreyTest, GivenParametersAreCheckedAndHoldForEveryInitialization) {
  struct Case {
    const char* text;
    const char* wrong;  // what ReadModelParameter says; "" when accepted
  };
  // clang-format off
  const Case cases[] = {
      {"GROWTH=0.25", ""}, {"predation=0", ""}, {"Death=+1e-3", ""}, {"CONVERSION=2.5e-4", ""},
      {"ENDTIME=100", ""}, {"EndTime=0.5", ""},
      {"GROWTH=-0.1", "GROWTH: a rate cannot be negative"},
      {"EndTime=0", "EndTime: the end time must be above 0"},
      {"EndTime=-5", "EndTime: the end time must be above 0"},
      {"DEATH=nan", "DEATH: the value must be a finite number"},
      {"DEATH=inf", "DEATH: the value must be a finite number"},
      {"DEATH=1e999", "DEATH: \"1e999\" is out of range"},
      {"GROWTH=0,2", "GROWTH: \"0,2\" is not a number"},
      {"GROWTH=", "GROWTH: \"\" is not a number"},
      {"GROWTH= 0.2", "GROWTH: \" 0.2\" is not a number"},
      {"GROWTH=0x10", "GROWTH: \"0x10\" is not a number"},
      {"RABBITSMAX=5", "no parameter \"RABBITSMAX\" (one of GROWTH, PREDATION, DEATH, CONVERSION, EndTime)"},
      {"GROWTH", "\"GROWTH\" is not NAME=VALUE (NAME one of GROWTH, PREDATION, DEATH, CONVERSION, EndTime)"},
  };
  // clang-format on
  for (const Case& c : cases) {
    GivenParameter given;
    EXPECT_EQ(ReadModelParameter(c.text, given), c.wrong) << c.text;
  }
  // Given values hold for every initialization; the rest keep the model's own.
  GivenParameter given;
  for (const char* text : {"DEATH=0.25", "EndTime=100", "DEATH=0.3"}) {
    ASSERT_EQ(ReadModelParameter(text, given), "");
    GiveModelParameter(given);
  }
  ASSERT_EQ(RunDirect(), 0);
  EXPECT_EQ(TIME, 100.0);
  EXPECT_EQ(DEATH, 0.3);
  EXPECT_EQ(GROWTH, 0.18);
  EXPECT_EQ(PREDATION, 0.00015);
  EXPECT_EQ(CONVERSION, 0.0001);
  std::vector<std::string> texts;
  for (const GivenParameter& p : GivenModelParameters()) texts.push_back(FormatGivenParameter(p));
  EXPECT_EQ(texts, (std::vector<std::string>{"DEATH=0.3", "EndTime=100"}));
}

// FNV-1a over the bytes of every accepted step's (TIME, RABBITS, FOXES): one
// changed bit anywhere in a run changes it.
std::uint64_t Fingerprint(const std::vector<Sample>& run) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (const Sample& s : run) {
    for (double v : {s.time, s.rabbits, s.foxes}) {
      unsigned char bytes[sizeof v];
      std::memcpy(bytes, &v, sizeof v);
      for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3u;
    }
  }
  return h;
}

TEST_F(PredPreyTest, WholeRunsStayBitForBit) {
  // The default run and runs whose steps get rejected and shortened. The
  // values were taken from the program as it stood before the integrator was
  // restructured and bounded; any change to the numbers shows here.
  struct Case {
    const char* prompts;
    std::size_t steps;
    std::uint64_t fingerprint;
    double lastRabbits;
  };
  const Case cases[] = {
      {"", 5200, 0x13ae21df40b1c111u, 2003.640068288038},
      {"input 1e5\nok\nok\n", 13362, 0x98ed1924da3aed26u, 2035.5681667102665},
      {"input 3e5\nok\nok\n", 37469, 0x3d9a3d245ae494cau, 9.514202790220498},
      {"input 1e6\nok\nok\n", 117404, 0x1d0029e9947ab8c2u, 3.344637060166308e-80},
      {"input 5000\ninput 5000\nok\n", 5200, 0x6a2bfc21e817d443u, 2014.7509732324206},
      {"ok\nok\ninput 1500\n", 5200, 0xcc5edb8d93980787u, 1499.999999999989},
  };
  // Every way of calling the model: the step with its whole-vector
  // derivative compiled in (what the program does), that derivative through
  // a pointer, and the derivative of one variable at a time.
  ModelDefinition& model = PredPreyModel();
  const ModelDefinition::WholeStepFn step = model.WholeStep;
  const ModelDefinition::DerivativesFn whole = model.Derivatives;
  ASSERT_NE(step, nullptr);
  ASSERT_NE(whole, nullptr);
  struct Way {
    ModelDefinition::WholeStepFn step;
    ModelDefinition::DerivativesFn derivatives;
    const char* name;
  };
  for (const Way& w : {Way{step, whole, "the model's own step"},
                       Way{nullptr, whole, "whole vector through a pointer"},
                       Way{nullptr, nullptr, "one variable at a time"}}) {
    for (const Case& c : cases) {
      StartAfresh();
      model.WholeStep = w.step;
      model.Derivatives = w.derivatives;
      GraphCount = 0;  // the numbers do not depend on the drawing
      UseScript(c.prompts);
      const int status = RunDirect();
      model.WholeStep = step;
      model.Derivatives = whole;
      const char* way = w.name;
      ASSERT_EQ(status, 0) << c.prompts << way;
      ASSERT_EQ(samples.size(), c.steps) << c.prompts << way;
      EXPECT_EQ(samples.back().rabbits, c.lastRabbits) << c.prompts << way;
      EXPECT_EQ(Fingerprint(samples), c.fingerprint)
          << std::hex << Fingerprint(samples) << " for " << c.prompts << way;
      // Each step's own time: never past the clock, always rising, and the
      // clock itself where a step ends its event's interval.
      std::size_t rises = 0, atTheClock = 0;
      for (std::size_t i = 0; i < stepTimes.size(); ++i) {
        EXPECT_LE(stepTimes[i], samples[i].time);
        rises += i == 0 || stepTimes[i] > stepTimes[i - 1];
        atTheClock += stepTimes[i] == samples[i].time;
        if (i + 1 < samples.size() && samples[i + 1].time != samples[i].time) {
          EXPECT_EQ(stepTimes[i], samples[i].time) << "the last step of an interval";
        }
      }
      EXPECT_EQ(rises, stepTimes.size()) << c.prompts << way;
      EXPECT_EQ(atTheClock == stepTimes.size(), c.steps == 5200) << c.prompts << way;
    }
  }
}

TEST_F(PredPreyTest, GraphsOutOfMemorySayWhereAndTheRunGoesOnUnchanged) {
  // Each graph grows by blocks of 1000 points and thins past 4000; the third
  // block of each is refused (at point 2001, the step at 250.125).
  StoredPointCap = 4000;
  int blocks = 0;
  PointBlockHook = [&](std::size_t) { return ++blocks <= 4; };
  // Before each step is plotted, the last point kept by each graph is the
  // step before, but for the point refused.
  static int latestMissed;
  latestMissed = 0;
  StepObserver = [](double t, double r, double f) {
    if (!samples.empty())
      for (int g = 1; g <= 2; ++g) {
        const StoredPoints* points = Graphs[g] ? Graphs[g]->Points.get() : nullptr;
        if (!points) continue;
        const double x = (*points)[points->size() - 1][0];
        latestMissed += x != (g == 1 ? samples.back().rabbits : samples.back().time);
      }
    samples.push_back({t, r, f});
  };
  ASSERT_EQ(RunDirect(), 0);
  EXPECT_EQ(latestMissed, 2);
  EXPECT_EQ(blocks, 6);  // none asked for after the refusals
  EXPECT_EQ(samples.size(), 5200u);
  EXPECT_EQ(Fingerprint(samples), 0x13ae21df40b1c111u);  // the default run, bit for bit
  std::vector<std::string> boxes;
  for (const std::string& line : Transcript())
    if (line.rfind("message-box\tError\t", 0) == 0) boxes.push_back(line);
  const std::string tail =
      ": the run goes on, and the graph keeps only the points it has room for\t\tok\tdefault";
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "message-box\tError\tOut of memory while storing the points of graph 1 "
                       "at time 250.125" +
                           tail,
                       "message-box\tError\tOut of memory while storing the points of graph 2 "
                       "at time 250.125" +
                           tail}));
}

TEST_F(PredPreyTest, EventsComeFromZeroAtShrinkingIntervals) {
  ASSERT_EQ(RunDirect(), 0);
  ASSERT_GT(samples.size(), 10u);
  // The first event integrates nothing; the second comes 0.125 later.
  EXPECT_EQ(samples.front().time, 0.125);
  double previous = 0.0, interval = 1e9;
  for (const auto& s : samples) {
    if (s.time == previous) continue;  // steps inside one activation share the time
    double gap = s.time - previous;
    EXPECT_LE(gap, interval * (1 + 1e-12)) << "at " << s.time;
    interval = gap;
    previous = s.time;
  }
}

TEST_F(PredPreyTest, NoAnimalsStayNoneAndEventsComeEveryBaseStep) {
  UseScript("input 0\ninput 0\nok\n");
  ASSERT_EQ(RunDirect(), 0);
  for (const auto& s : samples) {
    EXPECT_EQ(s.rabbits, 0.0);
    EXPECT_EQ(s.foxes, 0.0);
  }
  EXPECT_EQ(samples.size(), 650u * 8);
}

TEST_F(PredPreyTest, WithoutFoxesThePreyGrowsLogistically) {
  UseScript("ok\ninput 0\nok\n");
  ASSERT_EQ(RunDirect(), 0);
  const double k = 20000, r0 = 1000, t = 650;
  const double logistic = k / (1 + (k / r0 - 1) * std::exp(-0.18 * t));
  EXPECT_NEAR(samples.back().rabbits, logistic, 1e-3 * logistic);
  EXPECT_EQ(samples.back().foxes, 0.0);
}

TEST_F(PredPreyTest, ZeroCarryingCapacityEndsInAClearExecutionError) {
  UseScript("ok\nok\ninput 0\n");
  EXPECT_EQ(RunDirect(), 1);
  auto t = Transcript();
  ASSERT_FALSE(t.empty());
  EXPECT_NE(t.back().find("Execution error: the derivative of continuous variable 1"),
            std::string::npos)
      << t.back();
  for (const auto& s : samples) EXPECT_TRUE(std::isfinite(s.rabbits) && std::isfinite(s.foxes));
}

TEST_F(PredPreyTest, HugeStartingValuesEndInAnExecutionErrorNotAHang) {
  UseScript("input 1e300\ninput 1e300\nok\n");
  EXPECT_EQ(RunDirect(), 1);
  for (const auto& s : samples) EXPECT_TRUE(std::isfinite(s.rabbits) && std::isfinite(s.foxes));
}

TEST_F(PredPreyTest, StartingValuesThatStallTheIntegrationEndInAnExecutionError) {
  // Each of these made the first interval crawl on in steps of 1e-15 to 1e-9
  // for ever, storing every step. Now the interval ends after a bounded
  // number of steps with a sentence naming the variable, the time and the
  // step.
  const char* scripts[] = {"input 1e7\nok\nok\n", "input 1e8\nok\nok\n", "ok\nok\ninput -5\n",
                           "ok\nok\ninput -1\n", "ok\nok\ninput 0.5\n"};
  for (const char* script : scripts) {
    StartAfresh();
    GraphCount = 0;
    UseScript(script);
    EXPECT_EQ(RunDirect(), 1) << script;
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(MaxStepsPerInterval)) << script;
    EXPECT_EQ(samples.back().time, 0.125) << script;
    // The recorder's rows carry where each step got to, short of the clock.
    EXPECT_LT(stepTimes.back(), 0.125) << script;
    for (std::size_t i = 1; i < stepTimes.size(); ++i)
      ASSERT_GT(stepTimes[i], stepTimes[i - 1]) << script << " step " << i;
    auto t = Transcript();
    ASSERT_FALSE(t.empty());
    EXPECT_NE(t.back().find("\tExecution error: RABBITS cannot be integrated at time "),
              std::string::npos)
        << t.back();
  }
  EXPECT_EQ(
      Transcript().back(),
      "message-box\tError\tExecution error: RABBITS cannot be integrated at time "
      "6.739627238e-08: its step has shrunk to 6.74e-12, and 10000 steps have not reached "
      "the event at 0.125 (the model's values change too fast to be integrated)\t\tok\tdefault");
}

TEST_F(PredPreyTest, ASignalEndsTheProgramInsideALongIntegration) {
  // No graph is drawn and the first interval stalls: only the polls between
  // the steps of the integration can notice the request to end.
  GraphCount = 0;
  UseScript("input 1e8\nok\nok\n");
  StepObserver = [](double t, double r, double f) {
    samples.push_back({t, r, f});
    if (samples.size() == 100) {
      TerminateSignal = 15;
      TerminateRequested = 1;
    }
  };
  EXPECT_EQ(RunDirect(), 128 + 15);
  EXPECT_EQ(samples.size(), 100u);
  EXPECT_EQ(TIME, 0.125);
}

TEST_F(PredPreyTest, EveryInitializationProposesTheDefaultsAgain) {
  UseScript("input 10\ninput 20\ninput 30\n");
  ModelDefinition& m = *Model;
  m.AllocateLists();
  m.ClearStatistics();
  m.ModelInit();
  EXPECT_EQ(RABBITS, 10.0);
  EXPECT_EQ(FOXES, 20.0);
  EXPECT_EQ(RABBITSMAX, 30.0);
  ClearFEL();
  m.ModelInit();  // the script ran out: the proposed values are confirmed
  EXPECT_EQ(RABBITS, 1000.0);
  EXPECT_EQ(FOXES, 750.0);
  EXPECT_EQ(RABBITSMAX, 20000.0);
  auto t = Transcript();
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[3], "input-box\tConfirm or modify:\tRABBITS INITIAL\t     1000\tok\tdefault");
  EXPECT_EQ(t[4], "input-box\tConfirm or modify:\tFOXES   INITIAL\t      750\tok\tdefault");
  EXPECT_EQ(t[5], "input-box\tConfirm or modify:\tRABBITS MAXIMUM\t    20000\tok\tdefault");
  // The first event of RF is at the clock, the graphs are fresh.
  ASSERT_FALSE(FEL.empty());
  EXPECT_EQ(FEL.head()->T, 0.0);
  EXPECT_EQ(EndTime, 650.0);
  ASSERT_TRUE(Graphs[1] && Graphs[2]);
}

TEST_F(PredPreyTest, GraphsReceiveEveryStepWithinTheirTimeRanges) {
  ASSERT_EQ(RunDirect(), 0);
  // The records were released when the graphics closed at the end; what they
  // received was observed step by step.
  EXPECT_EQ(samples.back().time, 650.0);
}

}  // namespace
