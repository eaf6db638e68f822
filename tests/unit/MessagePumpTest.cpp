#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/Errors.h"
#include "base/MemoryReserve.h"
#include "interaction/MessagePump.h"
#include "interaction/StatusWindow.h"
#include "platform/script/ScriptedUser.h"
#include "support/TestSupport.h"

using namespace tarven;
using namespace tarven::testing;

namespace {

// The headless platform, counting the passes that ask the window system for
// messages and those that do not; standing in for one with a window system
// unless told otherwise.
class CountingPlatform : public HeadlessPlatform {
 public:
  CountingPlatform(std::unique_ptr<ScriptedUser> user, bool windowSystem)
      : HeadlessPlatform(std::move(user)) {
    asksWindowSystem_ = windowSystem;
  }
  void pump(PumpPoint point) override {
    ++pumps;
    HeadlessPlatform::pump(point);
  }
  void skipPump(PumpPoint point) override {
    ++skips;
    HeadlessPlatform::skipPump(point);
  }
  int pumps = 0, skips = 0;
};

class MessagePumpTest : public RunTimeTest {
 protected:
  CountingPlatform& Use(const std::string& script, bool windowSystem = true) {
    auto p = std::make_unique<CountingPlatform>(ScriptedUser::fromText(script, "test script"),
                                                windowSystem);
    CountingPlatform& counting = *p;
    setPlatform(std::move(p));
    CreateStatusWindows();
    platform().status().setInterruptEnabled(true);
    return counting;
  }
};

TEST_F(MessagePumpTest, FrequentPointsAskTheWindowSystemAtMostOnceAMillisecond) {
  CountingPlatform& p = Use("");
  const auto start = std::chrono::steady_clock::now();
  const PumpPoint kinds[] = {PumpPoint::Clock, PumpPoint::Activation, PumpPoint::Drawing,
                             PumpPoint::Integration};
  for (int i = 0; i < 100000; ++i) Pump(kinds[i % 4]);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  EXPECT_EQ(p.pumps + p.skips, 100000);  // every point is seen, one way or the other
  EXPECT_LE(p.pumps, ms + 2);
  // Other points (the waits' neighbours: menus, Interrupt switched on or off)
  // always ask.
  const int before = p.pumps;
  for (int i = 0; i < 10; ++i) Pump(PumpPoint::Other);
  EXPECT_EQ(p.pumps, before + 10);
  // Once the timer has ticked on, the next frequent point asks again.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  Pump(PumpPoint::Activation);
  EXPECT_EQ(p.pumps, before + 11);
}

// The clock goes to the status window as numbers at every event and is
// formatted only when looked at: the texts are the same, and a text set
// afterwards replaces its own field only.
TEST_F(MessagePumpTest, TheClockHandedOnAsNumbersShowsTheSameTexts) {
  CountingPlatform& p = Use("", false);
  ShowClock(3, 12.5);
  EXPECT_EQ(p.simTime(), "           12.50");
  EXPECT_EQ(p.replication(), "         3");
  ShowClock(12345, 1e9 + 0.25);
  EXPECT_EQ(p.simTime(), "   1000000000.25");
  p.setSimTime("0.0");
  EXPECT_EQ(p.simTime(), "0.0");
  EXPECT_EQ(p.replication(), "     12345");
}

TEST_F(MessagePumpTest, WithoutAWindowSystemFrequentPointsNeverAsk) {
  CountingPlatform& p = Use("", false);
  for (const PumpPoint point :
       {PumpPoint::Clock, PumpPoint::Activation, PumpPoint::Drawing, PumpPoint::Integration}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Pump(point);
  }
  EXPECT_EQ(p.pumps, 0);
  EXPECT_EQ(p.skips, 4);
  Pump(PumpPoint::Other);
  EXPECT_EQ(p.pumps, 1);
}

TEST_F(MessagePumpTest, AScriptedInterruptComesAtExactlyItsActivationAtPointsThatDoNotAsk) {
  Use("interrupt 3 T\n");
  Pump(PumpPoint::Other);  // the window system was just asked: the next points do not ask
  for (int i = 1; i <= 2; ++i) {
    Pump(PumpPoint::Activation);
    Pump(PumpPoint::Integration);  // not an activation, and no deed is done here
    EXPECT_EQ(PendingOption, ' ') << i;
  }
  Pump(PumpPoint::Activation);
  EXPECT_EQ(PendingOption, 'T');
}

TEST_F(MessagePumpTest, ARequestToEndIsSeenAtEveryPoint) {
  Use("");
  Pump(PumpPoint::Other);
  TerminateSignal = 1;
  TerminateRequested = 1;
  try {
    Pump(PumpPoint::Drawing);
    FAIL() << "the request to end was not seen";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.status, 129);
  }
}

// A library's allocation that failed was given a part of the room kept
// aside; the run must end as out of memory at the next point outside any
// window handler, and the room goes part by part.
TEST_F(MessagePumpTest, MemoryShortInALibraryEndsTheRunAtTheNextPointOutsideAHandler) {
  Use("");
  KeepMemoryReserve(std::size_t{4} << 20);
  ASSERT_TRUE(MemoryReserveKept());
  for (int part = 1; part <= MemoryReserveParts; ++part) EXPECT_TRUE(ReleaseMemoryReservePart());
  EXPECT_FALSE(ReleaseMemoryReservePart());
  RequestEndForLackOfMemory();
  {
    const HandlerScope inAHandler;
    EXPECT_NO_THROW(Pump(PumpPoint::Drawing));
  }
  EXPECT_THROW(Pump(PumpPoint::Drawing), MemoryRanOut);
  EXPECT_THROW(WaitRound(WaitKind::StatusOK), MemoryRanOut);
}

}  // namespace
