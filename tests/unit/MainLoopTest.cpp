#include <gtest/gtest.h>

#include "base/Errors.h"
#include "interaction/OutputFiles.h"
#include "kernel/SimState.h"
#include "reports/StatsAccumulators.h"
#include "run/EventList.h"
#include "run/MainLoop.h"
#include "run/RunControl.h"
#include "support/TestModel.h"
#include "support/TestSupport.h"

using namespace tarven;
using namespace tarven::testing;

namespace {

class MainLoopTest : public RunTimeTest {
 protected:
  void SetUp() override {
    RunTimeTest::SetUp();
    Activations.clear();
  }
  void Use(const std::string& types, int instances = 2) {
    model_ = MakeTestModel(types, instances);
    Model = &model_;
    AllocateListStats(model_.NumLists);
  }
  // Runs the loop's scan for an event of node `ev`, instance `iev`.
  std::vector<std::pair<int, int>> ScanFor(int ev, int iev) {
    Activations.clear();
    EV = static_cast<std::uint16_t>(ev);
    IEV = iev;
    ScanNodes();
    std::vector<std::pair<int, int>> out;
    for (auto& a : Activations) out.push_back({a.node, a.instance});
    return out;
  }
  // Runs the direct basic experiment (no menus) until the program ends.
  void RunDirect() {
    MenuMode = false;
    StandardOutputFile.Assign("$CON1");
    StandardOutputFile.Rewrite();
    EXPECT_THROW(MainLoop(), ProgramEnd);
  }
  ModelDefinition model_;
};

using Pairs = std::vector<std::pair<int, int>>;

TEST_F(MainLoopTest, ActivationRulesByTypeLetter) {
  // Node 1 has the event (instance 2); node 2 is the other node. Lists of
  // node 2 are 3 and 4 (instances 1 and 2).
  struct Case {
    std::string types;
    int waitingList;  // list given length 1, 0 for none
    Pairs expected;
  };
  const std::vector<Case> cases = {
      {"AA", 0, {{1, 2}}},                          // A: the event's node and instance only
      {"II", 3, {{1, 2}}},                          // I ignores lists
      {"CO", 0, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},  // C, O: always
      {"EG", 0, {{1, 1}, {1, 2}}},                  // E: any instance of the event's node
      {"LR", 4, {{1, 1}, {1, 2}, {2, 2}}},          // R: its own list (4 = instance 2) waits
      {"GL", 3, {{1, 1}, {1, 2}, {2, 1}}},
      {"XZ", 3, {}},  // unknown letters: never
  };
  for (const auto& c : cases) {
    Use(c.types);
    if (c.waitingList) ListStats.Length[c.waitingList] = 1;
    EXPECT_EQ(ScanFor(1, 2), c.expected) << c.types;
  }
}

TEST_F(MainLoopTest, DNodeLooksAtEveryListOfItsEntry) {
  Use("AD");
  model_.DNodeLists = {0, 2, 1, 3};  // node 2's entry at 1: two lists, 1 and 3
  model_.nodes[1].listBase = 1;
  EXPECT_EQ(ScanFor(1, 1), (Pairs{{1, 1}}));
  ListStats.Length[3] = 2;  // the second list of the entry
  EXPECT_EQ(ScanFor(1, 1), (Pairs{{1, 1}, {2, 1}, {2, 2}}));
  ListStats.Length[3] = 0;
  EXPECT_EQ(ScanFor(2, 1), (Pairs{{2, 1}, {2, 2}}));  // its own event
}

TEST_F(MainLoopTest, NodeWithoutInstancesIsNeverActivated) {
  Use("CC");
  model_.nodes[1].instances = 0;
  EXPECT_EQ(ScanFor(1, 1), (Pairs{{1, 1}, {1, 2}}));
}

TEST_F(MainLoopTest, ScanRepeatsWithTheEventNoLongerActiveWhileAProcedureAsks) {
  // Node 2 clears ScanDone at its first activation: the whole scan runs once
  // more from the event's node, where the A node is now not activated.
  Use("AC");
  int clears = 1;
  model_.nodes[1].proc = [&clears](std::int32_t i) {
    Activations.push_back({2, i, TIME});
    if (clears-- > 0) ScanDone = false;
  };
  EXPECT_EQ(ScanFor(1, 2), (Pairs{{1, 2}, {2, 1}, {2, 2}, {2, 1}, {2, 2}}));
  EXPECT_FALSE(EventActive);
}

TEST_F(MainLoopTest, EndOfSimulationStopsTheScanAfterTheNodesInstances) {
  // The scan starts at the event's node 2 and would go on to node 1.
  Use("CC");
  model_.nodes[1].proc = [](std::int32_t i) {
    Activations.push_back({2, i, TIME});
    ENDSIMUL = true;
    ScanDone = false;  // no repeat either
  };
  EXPECT_EQ(ScanFor(2, 1), (Pairs{{2, 1}, {2, 2}}));
}

TEST_F(MainLoopTest, QuitFromANodeEndsTheProgramAfterItsInstances) {
  Use("CC");
  model_.nodes[0].proc = [](std::int32_t i) {
    Activations.push_back({1, i, TIME});
    QuitNow = true;
  };
  EXPECT_THROW(ScanFor(1, 1), ProgramEnd);
  EXPECT_EQ(Activations.size(), 2u);  // both instances of node 1, not node 2
}

TEST_F(MainLoopTest, CommandLineSwitch) {
  struct Case {
    std::vector<std::string> args;
    bool menu;
  };
  const std::vector<Case> cases = {
      {{}, true},           {{"/so"}, false},    {{"/SO"}, false},    {{"/sox"}, false},
      {{"abc/so"}, false},  {{"abc/SO"}, false}, {{"ab/so"}, true},   {{"/So"}, true},
      {{"x", "/so"}, true}, {{"abc/sox"}, true}, {{"abcdefg"}, true},
  };
  for (const auto& c : cases) {
    ReadCommandLine(c.args);
    EXPECT_EQ(MenuMode, c.menu) << (c.args.empty() ? "(none)" : c.args[0]);
  }
}

TEST_F(MainLoopTest, RunEndsAtEndTimeAndKeepsTheNextEvent) {
  // One A node whose procedure schedules itself every 2.5 from 0.
  Use("A", 1);
  model_.ModelInit = [] {
    EndTime = 10.0;
    ScheduleEvent(1, 1, 0, 0.0, false);
  };
  model_.nodes[0].proc = [](std::int32_t i) {
    Activations.push_back({1, i, TIME});
    ScheduleEvent(1, 1, 0, TIME + 2.5, false);
  };
  RunDirect();
  std::vector<double> times;
  for (auto& a : Activations) times.push_back(a.time);
  EXPECT_EQ(times, (std::vector<double>{0, 2.5, 5, 7.5, 10}));  // an event at EndTime runs
  EXPECT_EQ(TIME, 10.0);
  ASSERT_FALSE(FEL.empty());  // 12.5 was taken beyond the end and put back, unblocked
  EXPECT_EQ(FEL.head()->T, 12.5);
  EXPECT_FALSE(FEL.head()->BLOCKED);
}

TEST_F(MainLoopTest, NothingRunsWhenTheOnlyEventLiesBeyondTheEndOrTheClockIsThere) {
  struct Case {
    const char* types;
    double end, event;
  };
  // An event beyond the end sets the clock to the end; a clock already at
  // the end takes no event at all. Either way the notice stays listed.
  for (const Case& c : {Case{"A", 10.0, 11.0}, Case{"C", 0.0, 0.0}}) {
    SCOPED_TRACE(c.types);
    Activations.clear();
    Use(c.types, 1);
    model_.ModelInit = [c] {
      EndTime = c.end;
      ScheduleEvent(1, 1, 0, c.event, false);
    };
    RunDirect();
    EXPECT_TRUE(Activations.empty());
    EXPECT_EQ(TIME, c.end);
    ASSERT_FALSE(FEL.empty());
    EXPECT_EQ(FEL.head()->T, c.event);
  }
}

TEST_F(MainLoopTest, TraceLinesOfActivations) {
  Use("AC", 1);
  model_.ModelInit = [] {
    EndTime = 1.0;
    ScheduleEvent(2, 1, 0, 1.0, false);
    TraceStart();
  };
  RunDirect();
  TraceFile.Close();
  auto lines = CrlfLines(ReadFile("$CON2"));
  std::vector<std::string> expected = {
      "",
      "Future Event List at Time   0.000",
      "NODE           N2     T    1.000  IND     1  EVP       0",
      "",
      "EVENT    2  IEV   1  ******************>>>>>>>>>>>>>>          TIME     1.000",
      "NODE N2[1]"};
  EXPECT_EQ(lines, expected);
}

}  // namespace
