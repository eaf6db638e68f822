#include <gtest/gtest.h>

#include <algorithm>

#include "base/Errors.h"
#include "graphics/GraphicWindows.h"
#include "graphics/Plotter.h"
#include "interaction/OutputFiles.h"
#include "interaction/PopupMenus.h"
#include "interaction/StatusWindow.h"
#include "kernel/SimState.h"
#include "model/PredPrey.h"
#include "platform/script/ScriptedUser.h"
#include "run/EventList.h"
#include "run/MainLoop.h"
#include "run/RunControl.h"
#include "support/TestSupport.h"

using namespace tarven;
using namespace tarven::testing;

namespace {

class RunControlTest : public RunTimeTest {
 protected:
  void SetUp() override {
    RunTimeTest::SetUp();
    InstallPredPreyModel();
  }
  // The whole program from its entry with a script; returns the exit status.
  int Run(const std::string& script, std::vector<std::string> args = {}) {
    UseScript(script);
    try {
      RunProgram(args);
    } catch (const ProgramEnd& e) {
      return e.status;
    }
    return -1;
  }
  // The answers given, one per interaction, in order ("menu 1", "ok", ...),
  // each with the wait's message or menu.
  std::vector<std::string> Waits() const {
    std::vector<std::string> out;
    for (const auto& e : ParseTranscript(Transcript())) {
      std::string what = e.kind == "popup-menu" ? e.caption : e.kind == "deed" ? "" : e.message;
      out.push_back(e.kind + ": " + what + " -> " + e.answer);
    }
    return out;
  }
  static std::string Start() { return "ok\n"; }
  static std::string InitAndRun() { return "menu 1\nok\nok\nok\n"; }
};

TEST_F(RunControlTest, QuitAtStartRunsNothing) {
  EXPECT_EQ(Run(Start() + "menu 6\n"), 0);
  EXPECT_EQ(Waits(), (std::vector<std::string>{"status-ok: Start -> ok",
                                               "popup-menu: main menu -> menu 6"}));
  EXPECT_EQ(TIME, 0.0);
  EXPECT_EQ(ReadFile("$CON1"), "");
}

TEST_F(RunControlTest, InitializeRunContinueReportMenuQuit) {
  EXPECT_EQ(Run(Start() + InitAndRun() + "menu 1\nmenu 2\nmenu 6\n"), 0);
  EXPECT_EQ(TIME, 650.0);
  EXPECT_EQ(Waits(), (std::vector<std::string>{
                         "status-ok: Start -> ok", "popup-menu: main menu -> menu 1",
                         "input-box: RABBITS INITIAL -> ok", "input-box: FOXES   INITIAL -> ok",
                         "input-box: RABBITS MAXIMUM -> ok", "popup-menu: run menu -> menu 1",
                         "popup-menu: statistics menu -> menu 2", "popup-menu: main menu -> menu 6",
                         // Quitting shows each graph in its final scale.
                         "status-ok: Closing Graphics -> ok", "status-ok: Continue -> ok",
                         "status-ok: Continue -> ok"}));
  EXPECT_EQ(platform_->simTime(), "          650.00");
  EXPECT_EQ(platform_->replication(), "         1");
  EXPECT_TRUE(AditionalTimeEnabled);
}

TEST_F(RunControlTest, OnlyTheItemsAMenuOffersCanBePicked) {
  // "set &Aditional time" is disabled until the first run; codes no item
  // has are never offered.
  struct Case {
    std::string script;
    int code;
  };
  const Case cases[] = {{Start() + "menu 5\n", 5},
                        {Start() + "menu 8\n", 8},
                        {Start() + "menu 0\n", 0},
                        {Start() + InitAndRun() + "menu 4\n", 4},
                        {Start() + InitAndRun() + "menu 8\n", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_TRUE(
        ThrowsWith<ScriptError>([&] { Run(c.script); },
                                "no item with code " + std::to_string(c.code) + " can be picked"));
  }
}

// The menu's own check, for a pick the window system delivers whatever the
// menu showed: a disabled item or a code no item has is no choice, and the
// menu comes again.
class PickingPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  int popupMenu(PopupMenuKind, const std::vector<PopupItem>&, int, int) override {
    return picks.at(shown++);
  }
  std::vector<int> picks;
  std::size_t shown = 0;
};

TEST_F(RunControlTest, APickOfNoEnabledItemShowsTheMenuAgain) {
  auto p = std::make_unique<PickingPlatform>(ScriptedUser::fromText("", "test script"));
  PickingPlatform& picking = *p;
  platform_ = p.get();
  setPlatform(std::move(p));
  picking.picks = {5, 8, 0, 1};
  AditionalTimeEnabled = false;
  EXPECT_EQ(ShowPopupMenu(MainMenuTable()), 1);
  EXPECT_EQ(picking.shown, 4u);
  picking.picks = {5};
  picking.shown = 0;
  AditionalTimeEnabled = true;
  EXPECT_EQ(ShowPopupMenu(MainMenuTable()), 5);
}

TEST_F(RunControlTest, AditionalTimeContinuesTheSameRun) {
  EXPECT_EQ(Run(Start() + InitAndRun() +
                "menu 1\nmenu 2\nmenu 5\ninput x\ninput 100\nmenu 2\nmenu 6\n"),
            0);
  EXPECT_EQ(TIME, 750.0);
  auto w = Waits();
  // No new prompts and no run menu after the additional time: straight to
  // the end of the longer run and its report.
  auto at = std::find(w.begin(), w.end(), "input-box: Enter: -> input 100");
  ASSERT_NE(at, w.end());
  EXPECT_EQ(*(at + 1), "popup-menu: statistics menu -> menu 2");
  EXPECT_NE(std::find(w.begin(), w.end(), "input-box: Enter: -> input x"), w.end());
}

TEST_F(RunControlTest, ThreeReplicationsWithStatisticsAfterEach) {
  const std::string closing = "ok\nok\nok\n";  // Closing Graphics, a Continue per graph
  std::string script = Start() + "menu 3\ninput 0\ninput 3\nyes\n" + "ok\nok\nok\n" +  // prompts
                       "menu 1\n" +                             // run menu at start
                       closing + "menu 2\n" + "ok\nok\nok\n" +  // report 1, prompts of 2
                       closing + "menu 2\n" + "ok\nok\nok\n" +  // report 2, prompts 3
                       closing + "menu 2\nmenu 2\n" +           // report 3, twice
                       "menu 6\n";
  EXPECT_EQ(Run(script), 0);
  auto w = Waits();
  EXPECT_EQ(std::count(w.begin(), w.end(), "input-box: RABBITS INITIAL -> ok"), 3);
  EXPECT_EQ(std::count(w.begin(), w.end(), "popup-menu: statistics menu -> menu 2"), 4);
  EXPECT_EQ(std::count(w.begin(), w.end(), "input-box: Enter number: -> input 0"), 1);
  EXPECT_FALSE(ReplicationMode);
}

TEST_F(RunControlTest, InterruptActivatesTheTraceAndTheRunGoesOn) {
  // Trace from the 10th activation; at the 20th, Interrupt again with the
  // trace on: the trace so far is shown and the run menu follows.
  std::string script = Start() + InitAndRun() + "menu 1\ninterrupt 10 T\n" +
                       "interrupt 10 M\nok\nmenu 1\nmenu 2\nmenu 6\n";
  EXPECT_EQ(Run(script), 0);
  auto w = Waits();
  EXPECT_NE(std::find(w.begin(), w.end(), "running-options:  -> option T"), w.end());
  EXPECT_NE(std::find(w.begin(), w.end(), "running-options:  -> option M"), w.end());
  // The trace console shows ten activations' worth of trace.
  auto trace = platform_->consoleText(ConsoleId::Trace);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "NODE RF[1]"), 10);
  EXPECT_EQ(trace.front(), "");
  EXPECT_EQ(trace[1], "Future Event List at Time   1.125");
  EXPECT_EQ(TIME, 650.0);
}

TEST_F(RunControlTest, InterruptBreaksIntoEveryReplicationAndAContinuedRun) {
  // A run continued by 100 days, then two replications: in each run Go To
  // Menu at its 10th activation reaches the run menu. The run menu counts the
  // replications from 1 again, so the interrupted second one is followed by a
  // third.
  std::string script = std::string("continue auto\nmenu 1\nok\nok\nok\nmenu 1\nmenu 2\n") +
                       "menu 5\ninput 100\ninterrupt 10 M\nmenu 1\nmenu 2\n" +  // 100 more
                       "menu 3\ninput 2\nno\nok\nok\nok\ninterrupt 10 M\nmenu 1\n" +
                       "ok\nok\nok\ninterrupt 10 M\nmenu 1\n" +  // replication 2
                       "ok\nok\nok\n" +                          // counted as 2 again
                       "menu 2\nmenu 6\n";
  EXPECT_EQ(Run(script), 0);
  EXPECT_EQ(TIME, 650.0);
  std::vector<std::string> menus;
  for (const auto& x : Waits())
    if (x.rfind("popup-menu", 0) == 0 || x.rfind("running-options", 0) == 0) menus.push_back(x);
  EXPECT_EQ(menus,
            (std::vector<std::string>{
                "popup-menu: main menu -> menu 1", "popup-menu: run menu -> menu 1",
                "popup-menu: statistics menu -> menu 2", "popup-menu: main menu -> menu 5",
                "running-options:  -> option M", "popup-menu: run menu -> menu 1",
                "popup-menu: statistics menu -> menu 2", "popup-menu: main menu -> menu 3",
                "running-options:  -> option M", "popup-menu: run menu -> menu 1",
                "running-options:  -> option M", "popup-menu: run menu -> menu 1",
                "popup-menu: statistics menu -> menu 2", "popup-menu: main menu -> menu 6"}));
  EXPECT_FALSE(platform_->interruptEnabled());
}

TEST_F(RunControlTest, OnlySuspendAndMenuCanBeChosenOnceTheTraceIsShown) {
  std::string script = Start() + InitAndRun() + "menu 1\ninterrupt 1 T\ninterrupt 1 T\n";
  EXPECT_TRUE(ThrowsWith<ScriptError>([&] { Run(script); },
                                      "line 8: the running option T cannot be clicked now"));
  EXPECT_TRUE(TraceShown);
  EXPECT_FALSE(platform_->runningOptionEnabled('T'));
  EXPECT_TRUE(platform_->runningOptionEnabled('U'));
}

TEST_F(RunControlTest, TheTraceSuspendedCanBeActivatedAgain) {
  // On at the 10th activation, suspended at the 20th (the trace so far is
  // shown, then the run menu), on again at the 30th.
  std::string script = Start() + InitAndRun() + "menu 1\ninterrupt 10 T\n" +
                       "interrupt 10 U\nok\nmenu 1\ninterrupt 10 T\nok\nmenu 2\nmenu 6\n";
  EXPECT_EQ(Run(script), 0);
  auto w = Waits();
  EXPECT_EQ(std::count(w.begin(), w.end(), "running-options:  -> option T"), 2);
  EXPECT_EQ(std::count(w.begin(), w.end(), "running-options:  -> option U"), 1);
  EXPECT_TRUE(TraceShown);
  EXPECT_FALSE(platform_->runningOptionEnabled('T'));
  TraceFile.Close();
  auto lines = CrlfLines(ReadFile("$CON2"));
  // Ten activations before the suspension, and the rest of the run after
  // the 30th.
  EXPECT_GT(std::count(lines.begin(), lines.end(), "NODE RF[1]"), 10);
}

TEST_F(RunControlTest, FutureEventListFromTheRunMenu) {
  EXPECT_EQ(Run(Start() + InitAndRun() + "menu 5\nok\nmenu 9\n"), 0);
  auto text = platform_->consoleText(ConsoleId::Trace);
  ASSERT_EQ(text.size(), 4u);
  EXPECT_EQ(text[1], "Future Event List at Time   0.000");
  EXPECT_EQ(text[2], "NODE           RF     T    0.000  IND     1  EVP       0");
  EXPECT_EQ(TIME, 0.0);  // Quit from the run menu ends before any event
}

TEST_F(RunControlTest, TraceAfterAListingContinuesTheSameFile) {
  EXPECT_EQ(Run(Start() + InitAndRun() + "menu 5\nok\nmenu 7\nok\nmenu 2\nmenu 6\n"), 0);
  TraceFile.Close();
  auto lines = CrlfLines(ReadFile("$CON2"));
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[1], "Future Event List at Time   0.000");
  EXPECT_EQ(lines[4], "");  // the listing stays at the top, the trace follows
  EXPECT_EQ(lines[5], "Future Event List at Time   0.000");
  EXPECT_EQ(lines[8],
            "EVENT    1  IEV   1  ******************>>>>>>>>>>>>>>          TIME     0.000");
}

TEST_F(RunControlTest, TitleOptionsAndOtherRunMenuItems) {
  std::string script = Start() + "menu 2\ninput My run\n" + InitAndRun() +
                       "menu 3\nok\nok\nmenu 6\nno\nmenu 2\nmenu 6\n";
  EXPECT_EQ(Run(script), 0);
  auto t = Transcript();
  EXPECT_EQ(t[1].substr(0, 11), "popup-menu\t");
  EXPECT_EQ(t[2],
            "input-box\tTitle of Experiment\tEnter title\tBasic Experiment                 \tinput "
            "My run\tline 3");
  EXPECT_EQ(ExperimentTitle, " ");  // reset by the main menu after the run
  auto w = Waits();
  EXPECT_NE(std::find(w.begin(), w.end(), "message-box: No experiments defined -> ok"), w.end());
  EXPECT_NE(std::find(w.begin(), w.end(), "message-box: Display Statistics -> no"), w.end());
  EXPECT_FALSE(StatsEachReplication);
}

TEST_F(RunControlTest, ClosingTheStatusWindowEndsAtOnceWithFilesOnDisk) {
  EXPECT_EQ(Run(Start() + InitAndRun() + "menu 7\ninterrupt 50 M\nclose-status\n"), 0);
  EXPECT_LT(TIME, 650.0);
  TraceFile.Close();
  auto lines = CrlfLines(ReadFile("$CON2"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "NODE RF[1]"), 50);
}

}  // namespace

namespace {

TEST_F(RunControlTest, AditionalTimeAfterClosingTheGraphicsDrawsInFreshWindows) {
  // Close Graphics after the run, then 100 more: the continuation opens two
  // new windows instead of touching the released records.
  std::string script = std::string("continue auto\nmenu 1\nok\nok\nok\n") +
                       "menu 1\nmenu 2\nmenu 7\nmenu 5\ninput 100\nmenu 2\nmenu 6\n";
  EXPECT_EQ(Run(script), 0);
  EXPECT_EQ(TIME, 750.0);
  // Quitting closes what the continuation drew: the time plot alone (the
  // phase plot stops at 650), in a window of its own.
  auto w = Waits();
  auto added = std::find(w.begin(), w.end(), "input-box: Enter: -> input 100");
  ASSERT_NE(added, w.end());
  std::vector<std::string> after(added + 1, w.end());
  EXPECT_EQ(after, (std::vector<std::string>{"popup-menu: statistics menu -> menu 2",
                                             "popup-menu: main menu -> menu 6",
                                             "status-ok: Closing Graphics -> ok",
                                             "status-ok: Continue -> ok"}));
  EXPECT_EQ(GraphicWindowCount, 0);
}

}  // namespace
