/*
 * Tests the future event list. ScheduleEvent places notices by time, keeping equal times in the
 * order they were scheduled. NextEvent takes the first unblocked notice and sets the clock and the
 * current event fields from it. ShowFEL writes a listing of every notice. The fixture installs a
 * test model whose first node is named ARRIVALS and can open a trace on "$CON2" so that each
 * operation writes a line. A random test checks EventQueue, notice by notice, against a plain
 * sorted vector.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <random>

#include "base/Errors.h"
#include "interaction/OutputFiles.h"
#include "kernel/SimState.h"
#include "run/EventList.h"
#include "support/TestModel.h"
#include "support/TestSupport.h"

using namespace tarven;
using namespace tarven::testing;

namespace {

class EventListTest : public RunTimeTest {
 protected:
  void SetUp() override {
    RunTimeTest::SetUp();
    model_ = MakeTestModel("AC");
    model_.nodes[0].name = "ARRIVALS";
    // The global Model points into the fixture, so the model lives exactly as long as each test.
    Model = &model_;
  }
  // Starts a running trace so that the list's operations write their lines.
  void StartTrace() {
    TraceOn = true;
    TraceFile.Assign("$CON2");
    TraceFile.Rewrite();
  }
  std::vector<std::string> TraceLines() {
    // The trace is closed first so that everything written is in the file when it is read back as
    // CRLF lines.
    TraceFile.Close();
    return CrlfLines(ReadFile("$CON2"));
  }
  // Walks from the head through Next and collects each IND, which the tests use as a serial number
  // for their notices.
  std::vector<int> Order() {
    std::vector<int> out;
    for (const EventNotice* n = FEL.head(); n; n = n->Next) out.push_back(n->IND);
    return out;
  }
  ModelDefinition model_;
};

TEST_F(EventListTest, EqualTimesKeepSchedulingOrderAndEarlierTimesGoFirst) {
  ScheduleEvent(1, 1, 0, 5.0, false);
  ScheduleEvent(1, 2, 0, 5.0, false);
  ScheduleEvent(1, 3, 0, 5.0, false);
  ScheduleEvent(1, 4, 0, 1.0, false);  // new head
  ScheduleEvent(1, 5, 0, 9.0, false);  // at the end
  ScheduleEvent(1, 6, 0, 5.0, false);  // after every 5.0
  EXPECT_EQ(Order(), (std::vector<int>{4, 1, 2, 3, 6, 5}));
  // Taking events one by one gives the same order as the listing; each NextEvent sets IEV to the
  // IND of the notice it takes.
  for (int expected : {4, 1, 2, 3, 6, 5}) {
    NextEvent();
    EXPECT_EQ(IEV, expected);
  }
  EXPECT_TRUE(FEL.empty());
}

TEST_F(EventListTest, BlockedHeadStaysAndPastNoticeKeepsTheClock) {
  StartTrace();
  TIME = 3.0;
  // The head at 1.0 is blocked, so NextEvent skips it and takes the notice at 2.0; 2.0 is earlier
  // than the clock's 3.0, so TIME stays 3.0.
  ScheduleEvent(2, 1, 7, 1.0, true);
  ScheduleEvent(1, 2, 9, 2.0, false);
  NextEvent();
  EXPECT_EQ(TIME, 3.0);  // never backwards
  EXPECT_EQ(EV, 1);
  EXPECT_EQ(IEV, 2);
  EXPECT_EQ(EVP, 9);
  ASSERT_FALSE(FEL.empty());
  EXPECT_TRUE(FEL.head()->BLOCKED);
  auto lines = TraceLines();
  // The three lines are the two ADD TO FEL lines and the event line; only the first and the last
  // are checked.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "ADD TO FEL EV 2 IEV 1 TIME      1.000");
  EXPECT_EQ(lines[2],
            "EVENT    1  IEV   2  ******************>>>>>>>>>>>>>>          TIME     3.000");
}

TEST_F(EventListTest, ListingShowsEveryNoticeAndItsBlockedFlag) {
  StartTrace();
  TIME = 12.5;
  ScheduleEvent(1, 1, 3, 0.125, false);
  ScheduleEvent(2, 12, 0, 1234.5, true);
  ShowFEL();
  ClearFEL();
  ShowFEL();
  auto lines = TraceLines();
  // Each listing begins and ends with an empty line, node 1 is shown by the model's name ARRIVALS,
  // and a blocked notice ends with BLOCKED.
  std::vector<std::string> expected = {
      "ADD TO FEL EV 1 IEV 1 TIME      0.125",
      "ADD TO FEL EV 2 IEV 12 TIME   1234.500",
      "",
      "Future Event List at Time  12.500",
      "NODE     ARRIVALS     T    0.125  IND     1  EVP       3",
      "NODE           N2     T 1234.500  IND    12  EVP       0  BLOCKED",
      "",
      "",
      "Future Event List at Time  12.500",
      "Future Event List Empty",
      ""};
  EXPECT_EQ(lines, expected);
}

TEST_F(EventListTest, ListingWithoutTraceCreatesTheFileAfreshAndShowsIt) {
  // Old text is written first to show that the listing replaces the file rather than appending to
  // it.
  std::ofstream("$CON2", std::ios::binary) << "old text\r\n";
  ShowFEL();
  EXPECT_EQ(ReadFile("$CON2"),
            "\r\nFuture Event List at Time   0.000\r\nFuture Event List Empty\r\n\r\n");
  // With no trace running, the listing is also shown on the trace console and the status line
  // offers to continue.
  EXPECT_TRUE(platform_->consoleVisible(ConsoleId::Trace));
  EXPECT_EQ(platform_->consoleText(ConsoleId::Trace)[2], "Future Event List Empty");
  EXPECT_EQ(Transcript().back().substr(0, 18), "status-ok\t\tContinu");
}

TEST_F(EventListTest, EmptyOrAllBlockedListIsAnExecutionError) {
  try {
    NextEvent();
    FAIL();
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.reason, "Execution error: Empty FEL");
  }
  EXPECT_NE(Transcript().back().find("message-box\tError\tExecution error: Empty FEL"),
            std::string::npos);
  // A list whose only notice is blocked fails with its own message, and the notice stays on the
  // list.
  ScheduleEvent(1, 1, 0, 1.0, true);
  EXPECT_TRUE(ThrowsWith<ProgramEnd>([] { NextEvent(); },
                                     "Execution error: every notice on the future event list is "
                                     "blocked"));
  EXPECT_FALSE(FEL.empty());
}

}  // namespace

namespace {

// What the queue must behave like: a plain vector kept sorted by time, a new
// notice placed after every notice of an equal or earlier time, the first
// unblocked one taken.
struct SortedList {
  std::vector<EventNotice> notices;
  void schedule(const EventNotice& n) {
    // upper_bound finds the first notice later than n.T, so a new notice goes after every equal
    // time; -0.0 and 0.0 compare equal and count as the same time.
    auto at = std::upper_bound(notices.begin(), notices.end(), n.T,
                               [](double t, const EventNotice& e) { return t < e.T; });
    notices.insert(at, n);
  }
  std::optional<EventNotice> take() {
    auto it = std::find_if(notices.begin(), notices.end(),
                           [](const EventNotice& e) { return !e.BLOCKED; });
    if (it == notices.end()) return std::nullopt;
    EventNotice n = *it;
    notices.erase(it);
    return n;
  }
};

// Compares every field except Next, since the two lists link their notices differently.
bool Same(const EventNotice& a, const EventNotice& b) {
  return a.T == b.T && a.NODE == b.NODE && a.IND == b.IND && a.EVP == b.EVP &&
         a.BLOCKED == b.BLOCKED;
}

}  // namespace

TEST(EventQueue, BehavesLikeASortedListUnderRandomSchedulesBlocksAndTakes) {
  // A fixed seed makes any failure repeat at the same operation number.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> op(0, 499), smallTime(-4, 12), bits(0, 255);
  EventQueue queue;
  SortedList expected;
  std::uint16_t serial = 0;
  for (int i = 0; i < 100000; ++i) {
    const int what = op(random);
    // Of the 500 values of what, 0 to 274 schedule, 275 to 498 take, and only 499 clears.
    if (what < 275) {
      // Times from a few values, so that equal times are common; halves and
      // negative zero too.
      double t = smallTime(random) / 2.0;
      if (t == 0.0 && bits(random) < 128) t = -0.0;
      EventNotice n{t,
                    static_cast<std::uint16_t>(bits(random)),
                    ++serial,
                    static_cast<std::uint8_t>(bits(random)),
                    bits(random) < 40,
                    nullptr};
      queue.schedule(n.T, n.NODE, n.IND, n.EVP, n.BLOCKED);
      expected.schedule(n);
    } else if (what < 499) {
      std::optional<EventNotice> got = queue.takeFirstUnblocked(), want = expected.take();
      ASSERT_EQ(got.has_value(), want.has_value()) << "operation " << i;
      if (got) {
        ASSERT_TRUE(Same(*got, *want)) << "operation " << i;
        // A notice that has been taken is detached, with Next cleared.
        EXPECT_EQ(got->Next, nullptr);
      }
    } else {
      queue.clear();
      expected.notices.clear();
    }
    // The whole list, notice by notice.
    ASSERT_EQ(queue.size(), static_cast<int>(expected.notices.size())) << "operation " << i;
    ASSERT_EQ(queue.empty(), expected.notices.empty());
    const EventNotice* n = queue.head();
    for (const EventNotice& e : expected.notices) {
      ASSERT_TRUE(Same(*n, e)) << "operation " << i;
      n = n->Next;
    }
  }
}
