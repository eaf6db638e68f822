/*
 * Runs a small bank model through the future event list and checks what the statistics report
 * writes to the standard output file, line by line, along with the dialogs it raises and the menu
 * outcomes. The helpers above the model keep the list, slot, variable and frequency-table
 * statistics that the report reads, and the bank's node procedures call them. ScheduleBankDay
 * fills the event list and RunEvents drains it, so the report sees a finished day. Each test calls
 * StartBank before scheduling, because it allocates and clears the statistics and sets the clock.
 * Each report needs a fresh Script, which supplies the user's answers in the order they are asked.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "interaction/OutputFiles.h"
#include "interaction/StatusWindow.h"
#include "kernel/ModelDefinition.h"
#include "kernel/SimState.h"
#include "reports/FrequencyTable.h"
#include "reports/StatisticsReport.h"
#include "reports/StatsAccumulators.h"
#include "run/EventList.h"
#include "run/RunControl.h"
#include "support/TestSupport.h"

namespace tarven {
namespace {

using testing::CrlfLines;
using testing::ReadFile;

// ---------------------------------------------------------------------------
// A small bank of the tests' own. Customers arrive, queue for a server (lists
// 1, 2), are served (IL lists 3, 4), queue at the exit (lists 5, 6, with a
// time-in-system slot each) and leave. Two tellers (lists 7, 8) and a queue
// per bank instance (lists 9, 10) form a group. WAIT (two instances) and
// LEVEL are statistics variables; WAIT is tabulated.
// ---------------------------------------------------------------------------

struct Customer {
  // born is when the customer entered the network and feeds Passage; entered is when it joined its
  // current list, set by Enter and used for the stay.
  double born = 0;
  double entered = 0;
};

// Indexed directly by list number; AllocateLists sizes both to 11, so index 0 is never used by
// lists 1 to 10.
std::vector<std::deque<Customer>> Queues;  // by list number
std::vector<double> StaySums;              // sum of stay times, by list number

// The list is brought up to the clock before its length changes, so the old length is weighted
// over the time that passed. The mean stay is completed stays over entries, and the entries count
// includes customers still in the list.
void Enter(std::int32_t l, Customer c) {
  auto& s = ListStats;
  UpdateListToClock(l);
  ++s.Length[l];
  if (s.Length[l] > s.MaxLength[l]) s.MaxLength[l] = s.Length[l];
  ++s.Entries[l];
  s.MeanStay[l] = StaySums[l] / s.Entries[l];
  c.entered = TIME;
  Queues[l].push_back(c);
}

// First in, first out: the stay runs from the entered time Enter set, e.g. a customer entering
// list 1 at 0 and served at 2 stays 2.
Customer Leave(std::int32_t l) {
  auto& s = ListStats;
  UpdateListToClock(l);
  --s.Length[l];
  Customer c = Queues[l].front();
  Queues[l].pop_front();
  const double stay = TIME - c.entered;
  StaySums[l] += stay;
  s.StaySquareSum[l] += stay * stay;
  if (stay > s.MaxStay[l]) s.MaxStay[l] = stay;
  s.MeanStay[l] = StaySums[l] / s.Entries[l];
  return c;
}

// The time in system runs from born, e.g. the first customer is born at 0 and departs at 7, giving
// the report's Min. 7.00000.
void Passage(std::int32_t slot, const Customer& c) {
  auto& t = SystemTimeStats;
  const double time = TIME - c.born;
  t.SumTime[slot] += time;
  t.SumSquareTime[slot] += time * time;
  if (time > t.MaxTime[slot]) t.MaxTime[slot] = time;
  if (time < t.MinTime[slot]) t.MinTime[slot] = time;
}

// The time-weighted sums are advanced with the old value before the new one replaces it; Current
// and Actual both end up holding the latest value.
void Observe(std::int32_t v, double value) {
  auto& s = VariableStats;
  UpdateVariableToClock(v);
  s.Current[v] = value;
  s.ValueSum[v] += value;
  s.ValueSquareSum[v] += value * value;
  ++s.Observations[v];
  if (value > s.MaxValue[v]) s.MaxValue[v] = value;
  if (value < s.MinValue[v]) s.MinValue[v] = value;
  s.Actual[v] = value;
}

// Class 0 takes values below Lower, class j takes [Lower+(j-1)Width, Lower+jWidth), and the last
// class takes every larger value. With Lower 1, Width 1 and four classes, a wait of 2 gives j=2,
// and a wait of 3 gives j=3, the last class.
void Tabulate(std::size_t t, double value) {
  FrequencyTable& table = FreqTables[t];
  const auto n = static_cast<std::int32_t>(table.Classes);
  std::int32_t j = 0;
  if (value >= table.Lower) j = static_cast<std::int32_t>((value - table.Lower) / table.Width) + 1;
  if (j > n - 1) j = n - 1;
  ++table.Counts[static_cast<std::size_t>(j)];
}

// Numbers start at 1 and follow the order of the entries in m.nodes.
enum Node : std::uint16_t { ARRIVE = 1, SERVE, DONE, DEPART, TELLER, QUEUE, LEVEL };
// WAIT has instances 1 and 2 and EMPTY none, so LEVEL's single instance is the third.
constexpr std::int32_t WaitInstance = 1, LevelInstance = 3;

ModelDefinition& BankModel() {
  // Built once on first use; the broken-row test copies it rather than changing the shared model.
  static ModelDefinition model = [] {
    ModelDefinition m;
    m.nodes = {
        {"ARRIVE", 'A', 1, 0,
         [](std::int32_t) {
           // Two arrivals give the ARRIVE row's "# Gen. 2".
           ++GeneratedCounts[1];
           Enter(1, {TIME, 0});
         }},
        {"SERVE", 'A', 2, 0,
         [](std::int32_t k) {
           // Instance k takes the next customer from queue list k, records its wait, and moves it
           // to in-service list 2+k.
           Customer c = Leave(k);
           Observe(WaitInstance, TIME - c.entered);
           Tabulate(1, TIME - c.entered);
           Enter(2 + k, c);
         }},
        {"DONE", 'A', 2, 0, [](std::int32_t k) { Enter(4 + k, Leave(2 + k)); }},
        {"DEPART", 'A', 2, 0, [](std::int32_t k) { Passage(k, Leave(4 + k)); }},
        {"TELLER", 'A', 2, 0,
         [](std::int32_t k) {
           // Teller k enters list 6+k and never leaves, so the report shows length 1 and no stay.
           Enter(6 + k, {TIME, 0});
         }},
        {"QUEUE", 'A', 2, 0,
         [](std::int32_t k) {
           // Each QUEUE event toggles list 8+k. For instance 2, list 10 is entered at 7 and left
           // at 8.5, giving the stay of 1.50000.
           if (ListStats.Length[8 + k] == 0) Enter(8 + k, {TIME, 0});
           else Leave(8 + k);
         }},
        {"LEVEL", 'A', 1, 0, [](std::int32_t) { Observe(LevelInstance, EVP); }},
    };
    // These counts match what AllocateLists and ClearStatistics allocate: 10 lists, 2 time slots,
    // 1 generation slot and 3 instances.
    m.NumLists = 10;
    m.NumSystemTimeSlots = 2;
    m.NumGenerationSlots = 1;
    m.NumVariableInstances = 3;
    // The rows print in this order as the report's headings; END OF NETWORK and UNUSED print only
    // their names.
    m.StatEntries = {
        {"ARRIVE", 1, -2, 1},        {"SERVER", 2, 1, 3},   {"EXIT", 2, 5, -1},
        {"BANK", 2, -1, 2},          {"TELLERS", 2, -1, 7}, {"QUEUE", 1, 0, 9},
        {"END OF NETWORK", 0, 0, 0}, {"UNUSED", 0, 1, 0},
    };
    m.VariableEntries = {{"WAIT", 2}, {"EMPTY", 0}, {"LEVEL", 1}, {"NONE", -1}};
    m.AllocateLists = [] {
      AllocateListStats(10);
      AllocateSlotStats(2, 1, 3);
      // Eleven entries so that list numbers 1 to 10 index directly.
      Queues.assign(11, {});
      StaySums.assign(11, 0.0);
    };
    m.ClearStatistics = [] {
      ClearListStats(10);
      StaySums.assign(11, 0.0);
      AllocateSlotStats(2, 1, 3);
      // Starting high lets the first passage set the minimum.
      for (auto& t : SystemTimeStats.MinTime) t = 1e30;
      // Time weighting of the variables restarts at the clearing time.
      for (auto& u : VariableStats.LastUpdate) u = TIME;
      ClearFrequencyCounts();
    };
    m.ModelInit = [] {
      // StartBank sets clock_ to 9h 5m 2.01s before this call, so a report at 9h 7m 5.05s shows an
      // elapsed time of 2m 3.04s.
      RunStartClock = ReadTimeOfDay();
      for (auto& l : ListStats.Length) l = 0;
    };
    return m;
  }();
  return model;
}

void InstallBankTables() {
  // Index 0 is left unused; the bank's tables are 1 and 2.
  FreqTables.assign(3, FrequencyTable{});
  FreqTables[1] = {"WAITING", "WAIT", 1.0, 4.0, 1.0, {}};
  FreqTables[2] = {"IDLE TIME", "IDLE", 0.0, 3.0, 1.0, {}};
}

// Runs the future event list empty, activating each event's node instance.
void RunEvents() {
  // CurrentInstance is set before the procedure runs, so that anything it reports sees the right
  // instance.
  while (FELSize() > 0) {
    NextEvent();
    CurrentInstance = IEV;
    Model->node(EV).proc(IEV);
  }
}

void ScheduleBankDay() {
  struct Event {
    Node node;
    std::uint16_t instance;
    double time;
    // Passed to ScheduleEvent and read by LEVEL as EVP. Values 4 at time 0 and 1 at time 5, taken
    // up to 10, give a time mean of (4*5+1*5)/10 = 2.5.
    std::uint8_t value = 0;
  };
  // clang-format off
  const Event day[] = {
      {LEVEL, 1, 0, 4}, {ARRIVE, 1, 0}, {ARRIVE, 1, 1}, {SERVE, 1, 2},  {TELLER, 1, 3},
      {SERVE, 1, 4},    {DONE, 1, 5},   {LEVEL, 1, 5, 1}, {DONE, 1, 6.5}, {DEPART, 1, 7},
      {QUEUE, 2, 7},    {QUEUE, 2, 8.5}, {DEPART, 1, 9},
  };
  // clang-format on
  for (const Event& e : day) ScheduleEvent(e.node, e.instance, e.value, e.time, false);
}

class ReportTest : public testing::RunTimeTest {
 protected:
  // Rewriting empties the output file for each test. The wall clock reads clock_, so a test moves
  // the time of day by assigning to it.
  void SetUp() override {
    RunTimeTest::SetUp();
    Script("");
    StandardOutputFile.Assign(StandardOutputName);
    StandardOutputFile.Rewrite();
    WallClockSource = [this] { return clock_; };
    ExperimentTitle = "Bank Experiment";
  }

  // A fresh scripted user, with the status window's handlers in place so that
  // its OK ends the waits.
  void Script(const std::string& script) {
    UseScript(script);
    CreateStatusWindows();
  }

  // The bank set up as run control sets up a basic experiment.
  void StartBank() {
    // Tables are installed before ClearStatistics clears their counts. TIME is zeroed before
    // clearing so that the updates start at 0, and clock_ is set before ModelInit reads the start
    // time.
    Model = &BankModel();
    InstallBankTables();
    clock_ = {2024, 3, 5, 9, 5, 2, 1};
    TIME = 0.0;
    ClearFEL();
    Model->AllocateLists();
    Model->ClearStatistics();
    Model->ModelInit();
  }

  std::vector<std::string> FileLines() {
    // Closing flushes before reading, and Append reopens the file so that a later report adds to
    // it.
    StandardOutputFile.Close();
    auto lines = CrlfLines(ReadFile(StandardOutputName));
    StandardOutputFile.Append();
    return lines;
  }

  std::vector<std::string> Asked() const {
    std::vector<std::string> out;
    for (const auto& e : testing::ParseTranscript(Transcript()))
      out.push_back(e.kind + "|" + e.message);
    return out;
  }

  // The time of day at report time, which the header prints as 9h 7m 5s.
  WallClockReading clock_{2024, 3, 5, 9, 7, 5, 5};
};

// The five statistics columns of a list that has had no entries.
const std::string Zeros = "     0.0     0.0     0.0     0.0     0.0";

// Report at 10 after the day. The SERVER 1 EL mean length 0.5 comes from a length of 1 over 0-1, 2
// over 1-2 and 1 over 2-4, so 5/10; the list is free from 4 to 10, giving 6.00000.
const std::vector<std::string> BankReport = {
    "Bank Experiment",
    "Time      10.00 Time Stat.     10.00  Replication    1   5/ 3/2024  9h  7m  5s",
    "Elapsed time  0h  2m  3.04s",
    "Nod/Ind Ant/Li #Ent Lgth   Max    Mean    Dev   MaxSt   MeanSt    Dev    T.Free",
    "ARRIVE",
    "   1 # Gen.       2",
    "SERVER",
    "   1 EL           2    0     2 0.50000 0.67082 3.00000 2.50000 0.50000 6.00000",
    "     IL           2    0     2 0.55000 0.66895 3.00000 2.75000 0.25000 5.50000",
    "   2 EL           0    0     0" + Zeros + " 10.00000",
    "     IL           0    0     0" + Zeros + " 10.00000",
    "EXIT",
    "   1 EL           2    0     2 0.45000 0.58949 2.50000 2.25000 0.25000 6.00000",
    "  Time in System: Mean  7.50000   Dev.  0.50000   Max.  8.00000   Min.  7.00000",
    "   2 EL           0    0     0" + Zeros + " 10.00000",
    "  Time in System: Mean ",
    "BANK",
    "     TELLERS",
    "      1           1    1     1 0.70000 0.45826     0.0     0.0     0.0 3.00000",
    "      2           0    0     0" + Zeros + " 10.00000",
    "   1 QUEUE",
    "      1           0    0     0" + Zeros + " 10.00000",
    "   2 QUEUE",
    "      1           1    0     1 0.15000 0.35707 1.50000 1.50000     0.0 8.50000",
    "END OF NETWORK",
    "UNUSED",
    "",
    "",
    "Var/Ind                 Mean(t) Dev.(t)    Max.    Min. Mean(v) Dev.(v)  Actual",
    "        WAIT  1         2.20000 1.16619 3.00000 2.00000 2.50000 0.50000 3.00000",
    "        WAIT  2             0.0     0.0                     0.0     0.0     0.0",
    "       LEVEL  1         2.50000 1.50000 4.00000 1.00000 2.50000 1.50000 1.00000",
};

TEST_F(ReportTest, BankReportLineByLine) {
  StartBank();
  ScheduleBankDay();
  RunEvents();
  ASSERT_EQ(TIME, 9.0);
  // Time weights run to 10, one unit past the last event.
  TIME = 10.0;
  clock_ = {2024, 3, 5, 9, 7, 5, 5};
  // Two oks close the status windows; menu 2 picks Continue, which leaves RunMenuRequest false.
  Script("ok\nok\nmenu 2\n");
  StatisticsReport();

  std::vector<std::string> expected = BankReport;
  expected.push_back("");  // after the report, before the file is shown
  const auto lines = FileLines();
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;

  EXPECT_EQ(Asked(),
            (std::vector<std::string>{"status-ok|Standard Output", "status-ok|Continue",
                                      "popup-menu|&Continue | &Menu | &Frequency tables"}));
  EXPECT_EQ(platform_->consoleText(ConsoleId::Standard), lines);
  EXPECT_FALSE(RunMenuRequest);
}

TEST_F(ReportTest, SecondReportAtTheSameTimePrintsTheSameNumbers) {
  StartBank();
  ScheduleBankDay();
  RunEvents();
  TIME = 10.0;
  // A list without entries holding a stale mean stay prints and keeps zero.
  ListStats.MeanStay[2] = 5.0;
  Script("ok\nok\nmenu 2\nok\nok\nmenu 2\n");
  StatisticsReport();
  EXPECT_EQ(ListStats.MeanStay[2], 0.0);
  const double timeFree = ListStats.TimeFree[2];
  StatisticsReport();
  // No time has passed between the reports, so the time free is not counted again.
  EXPECT_EQ(ListStats.TimeFree[2], timeFree);

  const auto lines = FileLines();
  const std::size_t n = BankReport.size() + 1;
  ASSERT_EQ(lines.size(), 2 * n);
  for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(lines[n + i], lines[i]) << "line " << i + 1;
  // The tenth line is the list 2 row, where the stale mean prints as zero.
  EXPECT_EQ(lines[9], BankReport[9]);
}

TEST_F(ReportTest, ReportAtTheClearingTimePrintsZeroMeansAndDeviations) {
  StartBank();
  ScheduleBankDay();
  RunEvents();
  TIME = 10.0;
  // Clearing at the report time leaves StatTime at zero.
  Model->ClearStatistics();
  Script("ok\nok\nmenu 2\n");
  StatisticsReport();
  EXPECT_EQ(StatTime, 0.0);
  const auto lines = FileLines();
  ASSERT_EQ(lines.size(), BankReport.size() + 1);
  EXPECT_EQ(lines[1].substr(0, 36), "Time      10.00 Time Stat.      0.00");
  // T.Free prints 0.0 because no time has passed since clearing.
  EXPECT_EQ(lines[7], "   1 EL           0    0     0" + Zeros + "     0.0");
  // The teller still has its customer: length 1, yet no time has passed.
  EXPECT_EQ(lines[18], "      1           0    1     0" + Zeros + "     0.0");
  EXPECT_EQ(lines[13], "  Time in System: Mean ");
  EXPECT_EQ(lines[29],
            "        WAIT  1             0.0     0.0                     0.0     0.0     0.0");
}

// The predator-prey model's shape: one list, no rows, no variables.
TEST_F(ReportTest, ModelWithoutRowsWritesNothingButAdvancesItsList) {
  ModelDefinition model;
  model.NumLists = 1;
  Model = &model;
  AllocateListStats(1);
  AllocateSlotStats(0, 0, 0);
  // Cleared at 2 and reported at 5 gives a time free of 3; a later report at 6.5 gives 4.5,
  // counted from the clearing.
  TIME = 2.0;
  ClearListStats(1);
  TIME = 5.0;

  Script("menu 2\n");
  StatisticsReport();
  EXPECT_EQ(ListStats.TimeFree[1], 3.0);
  EXPECT_EQ(ListStats.MeanLength[1], 0.0);
  // With no rows and an empty file, no status window is raised, only the menu.
  EXPECT_TRUE(FileLines().empty());
  EXPECT_EQ(Asked(), std::vector<std::string>{"popup-menu|&Continue | &Menu | &Frequency tables"});
  EXPECT_FALSE(platform_->consoleVisible(ConsoleId::Standard));

  // With text in the file from earlier, the file is shown and an empty line
  // closes it.
  TIME = 6.5;
  StandardOutputFile.WriteLn("earlier");
  Script("ok\nok\nmenu 2\n");
  StatisticsReport();
  EXPECT_EQ(ListStats.TimeFree[1], 4.5);
  EXPECT_EQ(FileLines(), (std::vector<std::string>{"earlier", ""}));
  EXPECT_EQ(Asked(),
            (std::vector<std::string>{"status-ok|Standard Output", "status-ok|Continue",
                                      "popup-menu|&Continue | &Menu | &Frequency tables"}));
  EXPECT_TRUE(platform_->consoleVisible(ConsoleId::Standard));
}

TEST_F(ReportTest, StatisticsMenuOutcomes) {
  struct Case {
    const char* script;
    bool runMenuRequest;
  };
  const Case cases[] = {
      {"menu 2\n", false},
      {"menu 3\n", true},
      // Frequency tables, then the menu again.
      {"menu 4\ninput 1\nok\nok\ninput 0\nmenu 4\ncancel\nmenu 3\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    StartBank();
    ScheduleBankDay();
    RunEvents();
    // Each case rewrites the file, so it ends with the last case's report and the table that case
    // wrote.
    StandardOutputFile.Rewrite();
    RunMenuRequest = true;  // cleared as the report starts
    Script(std::string("ok\nok\n") + c.script);
    StatisticsReport();
    EXPECT_EQ(RunMenuRequest, c.runMenuRequest);
    EXPECT_TRUE(platform_->user().exhausted());
  }
  // The frequency table written from the menu follows the report.
  const auto lines = FileLines();
  // The table written from the menu adds 11 lines.
  ASSERT_EQ(lines.size(), BankReport.size() + 1 + 11);
  EXPECT_EQ(lines[BankReport.size() + 2], "Table WAITING of variable WAIT");
  EXPECT_EQ(lines[BankReport.size() + 8],
            "  2.00..<  3.00     1   0.500  " + std::string(44, '\x82'));
  EXPECT_EQ(lines[BankReport.size() + 9],
            "       >=  3.00     1   0.500  " + std::string(44, '\x82'));
}

TEST_F(ReportTest, DisablesInterruptAndShowsARunningTrace) {
  StartBank();
  TraceOn = true;
  TraceFileName = "$CON2";
  OpenTraceForRun();
  TraceFile.WriteLn("NODE ARRIVE[1]");
  platform_->setInterruptEnabled(true);
  // One ok each for the trace, the standard output and Continue, then the menu.
  Script("ok\nok\nok\nmenu 2\n");
  StatisticsReport();
  EXPECT_FALSE(platform_->interruptEnabled());
  EXPECT_TRUE(TraceOn);
  // The report closes the trace file but leaves tracing on.
  EXPECT_FALSE(TraceFile.IsOpen());
  EXPECT_EQ(platform_->consoleText(ConsoleId::Trace), std::vector<std::string>{"NODE ARRIVE[1]"});
  EXPECT_EQ(Asked()[0], "status-ok|Continue");  // the trace shown first
  EXPECT_EQ(Asked()[1], "status-ok|Standard Output");
}

TEST_F(ReportTest, ElapsedTimeOfTheRun) {
  struct Case {
    ClockReading start, now;
    ElapsedTime elapsed;
  };
  // Hundredths borrow across fields: 9h 5m 2.01s to 9h 7m 5.05s is 2m 3.04s. A reading earlier
  // than the start counts as the next day.
  const Case cases[] = {
      {{9, 5, 2, 1}, {9, 7, 5, 5}, {0, 2, 3, 4}},
      {{9, 0, 0, 0}, {9, 0, 0, 0}, {0, 0, 0, 0}},
      {{10, 59, 59, 99}, {12, 0, 0, 0}, {1, 0, 0, 1}},
      // Across midnight.
      {{23, 59, 59, 50}, {0, 0, 0, 20}, {0, 0, 0, 70}},
      {{22, 30, 0, 0}, {1, 15, 30, 25}, {2, 45, 30, 25}},
      // Nearly a day, the next day's hour the same as the start's.
      {{10, 30, 0, 0}, {10, 20, 0, 0}, {23, 50, 0, 0}},
  };
  for (const auto& c : cases) {
    ElapsedTime e = ElapsedBetween(c.start, c.now);
    EXPECT_EQ(e.hours, c.elapsed.hours);
    EXPECT_EQ(e.minutes, c.elapsed.minutes);
    EXPECT_EQ(e.seconds, c.elapsed.seconds);
    EXPECT_EQ(e.hundredths, c.elapsed.hundredths);
  }
}

TEST_F(ReportTest, HeaderFieldsWidenAndFillWithBlanks) {
  StartBank();
  TIME = 1234567.891;
  // Time Stat. is 1234567.891 - 0.5, printed as 1234567.39. The elapsed time from 23h 0m 0s to 23h
  // 59m 58.07s is 59m 58.07s.
  StatStartTime = 0.5;
  Replication = 12345;
  clock_ = {2031, 12, 31, 23, 59, 58, 7};
  RunStartClock = {23, 0, 0, 0};
  Script("ok\nok\nmenu 2\n");
  StatisticsReport();
  const auto lines = FileLines();
  EXPECT_EQ(lines[1],
            "Time 1234567.89 Time Stat.1234567.39  Replication 12345  31/12/2031 23h 59m 58s");
  EXPECT_EQ(lines[2], "Elapsed time  0h 59m 58.07s");
}

TEST_F(ReportTest, RowNamingAListTheModelLacksIsAnExecutionError) {
  StartBank();
  ModelDefinition model = BankModel();
  // The error names list 11, one past the bank's ten lists.
  model.StatEntries = {{"BROKEN", 2, 10, 0}};
  Model = &model;
  Script("ok\n");
  try {
    StatisticsReport();
    FAIL() << "no error";
  } catch (const ProgramEnd& end) {
    // An execution error ends the program with status 1.
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.reason,
              "Execution error: Statistics table names list 11, which the model does not have");
  }
}

}  // namespace
}  // namespace tarven
