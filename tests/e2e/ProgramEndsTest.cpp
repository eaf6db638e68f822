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
