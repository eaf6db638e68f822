#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/ProgramRun.h"
#include "support/Transcript.h"

using namespace tarven::e2e;
using tarven::testing::ParseTranscript;

namespace {

using Lines = std::vector<std::string>;

// How the program is run: headless, or on the desktop widgets (offscreen).
struct Mode {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const Mode& mode, std::ostream* os) { *os << mode.name; }

// The questions the user answered, without the status window's OK waits
// (the scripts press OK automatically): "caption|answer", and for message
// boxes "message|answer".
std::vector<std::string> Questions(const std::vector<std::string>& transcript) {
  std::vector<std::string> out;
  for (const auto& e : ParseTranscript(transcript)) {
    if (e.kind == "status-ok" || e.kind == "deed") continue;
    out.push_back((e.kind == "message-box" ? e.message : e.caption) + "|" + e.answer);
  }
  return out;
}

bool StatusWaitFor(const std::vector<std::string>& transcript, const std::string& message) {
  for (const auto& e : ParseTranscript(transcript))
    if (e.kind == "status-ok" && e.message == message) return true;
  return false;
}

const Lines Prompts = {"Confirm or modify:|ok", "Confirm or modify:|ok", "Confirm or modify:|ok"};

Lines Cat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class StatisticsMenu : public ::testing::TestWithParam<Mode> {
 protected:
  // Runs the program with the script; skips the test when this way of running
  // it is not available on this build.
  RunResult Run(const std::string& script) { return Run(dir_, script); }
  RunResult Run(ProgramDir& dir, const std::string& script) {
    RunResult r = dir.run(GetParam().args, "continue auto\n" + script);
    if (r.status == 64 && r.err.find("no display") != std::string::npos) skipped_ = true;
    return r;
  }

  ProgramDir dir_;
  bool skipped_ = false;
};

#define RUN_OR_SKIP(r, ...)                                          \
  RunResult r = Run(__VA_ARGS__);                                    \
  if (skipped_) GTEST_SKIP() << GetParam().name << " not available"; \
  ASSERT_EQ(r.status, 0) << r.err

TEST_P(StatisticsMenu, AfterASingleRun) {
  RUN_OR_SKIP(r, "menu 1\nok\nok\nok\nmenu 1\nmenu 4\nok\nmenu 3\nmenu 6\n");
  const auto transcript = dir_.transcript();
  const Lines expected = Cat({{"main menu|menu 1"},
                              Prompts,
                              {"run menu|menu 1", "statistics menu|menu 4", "No tables defined|ok",
                               "statistics menu|menu 3", "main menu|menu 6"}});
  EXPECT_EQ(Questions(transcript), expected);
  // The model writes no report lines: the empty file is not shown.
  EXPECT_EQ(dir_.read("$CON1"), "");
  EXPECT_FALSE(StatusWaitFor(transcript, "Standard Output"));
}

// Asked for statistics after every replication, the menu follows each one
// and twice after the last; not asked, only after the last.
TEST_P(StatisticsMenu, AfterEveryReplicationWhenAskedElseOnlyAfterTheLast) {
  struct Case {
    const char* script;
    Lines expected;
  };
  const Case cases[] = {
      {"menu 3\ninput 3\nyes\nok\nok\nok\nmenu 1\n"
       "menu 2\nok\nok\nok\n"
       "menu 2\nok\nok\nok\n"
       "menu 2\nmenu 2\nmenu 6\n",
       Cat({{"main menu|menu 3", "Replications|input 3", "Statistics each Replication ?|yes"},
            Prompts,
            {"run menu|menu 1", "statistics menu|menu 2"},
            Prompts,
            {"statistics menu|menu 2"},
            Prompts,
            {"statistics menu|menu 2", "statistics menu|menu 2", "main menu|menu 6"}})},
      {"menu 3\ninput 2\nno\nok\nok\nok\nmenu 1\nok\nok\nok\nmenu 2\nmenu 6\n",
       Cat({{"main menu|menu 3", "Replications|input 2", "Statistics each Replication ?|no"},
            Prompts,
            {"run menu|menu 1"},
            Prompts,
            {"statistics menu|menu 2", "main menu|menu 6"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ProgramDir dir;
    RUN_OR_SKIP(r, dir, c.script);
    EXPECT_EQ(Questions(dir.transcript()), c.expected);
  }
}

// "&Menu" after a replication: the next replication is set up (its prompts)
// and the run menu comes at its first event. The run menu counts the
// replications from 1 again, so a series of two runs three times.
TEST_P(StatisticsMenu, MenuAfterAReplicationShowsTheRunMenuAtTheNextFirstEvent) {
  RUN_OR_SKIP(r,
              "menu 3\ninput 2\nyes\nok\nok\nok\nmenu 1\n"
              "menu 3\nok\nok\nok\nmenu 5\nmenu 1\n"
              "menu 2\nok\nok\nok\n"
              "menu 3\nmenu 2\nmenu 6\n");
  const Lines expected =
      Cat({{"main menu|menu 3", "Replications|input 2", "Statistics each Replication ?|yes"},
           Prompts,
           {"run menu|menu 1", "statistics menu|menu 3"},
           Prompts,
           {"run menu|menu 5", "run menu|menu 1", "statistics menu|menu 2"},
           Prompts,
           {"statistics menu|menu 3", "statistics menu|menu 2", "main menu|menu 6"}});
  EXPECT_EQ(Questions(dir_.transcript()), expected);
  // The listing taken at the run menu: the event at time 0 has been processed
  // and RF waits for its next one.
  const std::string listing = dir_.read("$CON2");
  EXPECT_NE(listing.find("at Time   0.000"), std::string::npos) << listing;
  EXPECT_NE(listing.find("RF     T    0.125"), std::string::npos) << listing;
}

INSTANTIATE_TEST_SUITE_P(Program, StatisticsMenu,
                         ::testing::Values(Mode{"headless", {"--headless"}}, Mode{"desktop", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
