#include <gtest/gtest.h>

#include <sstream>

#include "e2e/ProgramRun.h"

using namespace tarven::e2e;

namespace {

const char* StartAndRun = "ok\nmenu 1\nok\nok\nok\n";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

TEST(ProgramEnds, ExitStatusAndReasonForEachWayOut) {
  struct Case {
    std::vector<std::string> args;
    std::string script;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"--headless"}, std::string(StartAndRun) + "menu 9\n", 0, ""},
      {{"--headless"},
       "ok\nmenu 1\nok\nok\ninput 0\nmenu 1\n",
       1,
       "predprey: Execution error: the derivative of continuous variable 1"},
      {{"--headless"}, "ok\ninput 5\n", 3, "line 2: \"input 5\" does not fit the wait: popup-menu"},
      {{"--headless"}, "ok\n", 3, "the script ran out while the program waits at a popup-menu"},
      // A script that runs out after an answer the program refused: the box
      // asked again has no default, and the program ends instead of asking
      // for ever.
      {{"--headless"},
       "ok\nmenu 1\ninput abc\n",
       3,
       "input box \"Confirm or change data\" (RABBITS INITIAL), whose shown text \"abc\" was "
       "refused"},
      {{"--headless"},
       "ok\ncontinue auto\nmenu 1\nok\nok\nok\nmenu 1\nmenu 3\nmenu 5\n",
       3,
       "input box \"Aditional time\" (Enter:)"},
      {{"--headless", "--nonsense"}, "", 64, "unknown option --nonsense"},
  };
  for (const auto& c : cases) {
    ProgramDir dir;
    RunResult r = dir.run(c.args, c.script);
    EXPECT_EQ(r.status, c.status) << c.script << r.err;
    if (!c.err.empty()) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
  }
}

TEST(ProgramEnds, RecordedRunRoundTrips) {
  ProgramDir dir;
  RunResult r = dir.run({"--batch", "pics", "--record", "run.dat"}, "", false);
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = Lines(dir.read("run.dat"));
  ASSERT_GT(lines.size(), 5000u);
  EXPECT_EQ(lines[0], "TIME");
  EXPECT_EQ(lines[1], "RABBITS");
  EXPECT_EQ(lines[2], "FOXES");
  EXPECT_EQ(lines[3].substr(0, 2), "# ");
  EXPECT_NE(lines[3].find("RABBITS INITIAL 1000"), std::string::npos) << lines[3];
  // Every value reads back to the same double.
  double t, rb, f;
  std::istringstream first(lines[4]);
  first >> t >> rb >> f;
  EXPECT_EQ(t, 0.125);
  std::istringstream last(lines.back());
  last >> t >> rb >> f;
  EXPECT_EQ(t, 650.0);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", rb);
  EXPECT_EQ(lines.back().substr(lines.back().find(' ') + 1, std::string(buf).size()), buf);
}

// The times of a run's rows (after its "#" line).
std::vector<double> RowTimes(const std::string& recording) {
  std::vector<double> times;
  bool data = false;
  for (const auto& l : Lines(recording)) {
    if (!data) {
      data = !l.empty() && l[0] == '#';
      continue;
    }
    times.push_back(std::stod(l.substr(0, l.find(' '))));
  }
  return times;
}

// A row's time is the time its values belong to, the end of its step, not
// the clock of the event whose interval the step lies in: a run whose steps
// shrink far below the event interval (RABBITS MAXIMUM 1 stalls the
// integrator at its first interval; RABBITS INITIAL 1e5 shrinks the steps
// now and then) has rows whose times always rise.
TEST(ProgramEnds, RecordedRowsCarryTheirStepsTime) {
  const struct {
    const char* what;
    const char* script;
  } cases[] = {
      {"RABBITS MAXIMUM 1", "ok\nmenu 1\nok\nok\ninput 1\nmenu 1\n"},
      {"RABBITS INITIAL 1e5", "ok\nmenu 1\ninput 1e5\nok\nok\nmenu 1\nok\nok\nok\nok\nmenu 6\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramDir dir;
    RunResult r = dir.run({"--headless", "--record", "run.dat"}, c.script);
    const std::vector<double> times = RowTimes(dir.read("run.dat"));
    ASSERT_GT(times.size(), 100u) << r.err;
    std::size_t falls = 0;
    for (std::size_t i = 1; i < times.size(); ++i)
      if (!(times[i] > times[i - 1])) ++falls;
    EXPECT_EQ(falls, 0u);
    EXPECT_LE(times.back(), 650.0);
  }
}

TEST(ProgramEnds, ReplicationsAppendToTheSameRecording) {
  ProgramDir dir;
  // Each replication ends by closing its graphs: "Closing Graphics" and a
  // Continue for each of the two.
  const std::string closing = "ok\nok\nok\n";
  std::string script = "ok\nmenu 3\ninput 2\nno\nok\nok\nok\nmenu 1\n" + closing + "ok\nok\nok\n" +
                       closing + "menu 2\nmenu 6\n";
  RunResult r = dir.run({"--headless", "--record", "run.dat"}, script);
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = Lines(dir.read("run.dat"));
  int headers = 0, starts = 0;
  for (const auto& l : lines) {
    if (l[0] == '#') ++headers;
    if (l.rfind("0.125 ", 0) == 0) ++starts;
  }
  EXPECT_EQ(headers, 1);
  EXPECT_EQ(starts, 2);
}

}  // namespace
