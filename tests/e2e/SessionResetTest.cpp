// The reset of everything: sessions run one after another in one process,
// each after ResetProcessState, leave the same files and transcript as the
// same sessions in fresh processes. The first ends abruptly in the middle of
// a run, its status window closed with the trace on and the graphs open,
// leaving as much behind as a session can; the second goes through nearly
// everything the program does; the third is a batch run with other starting
// values, whose captions, pictures and recording would show whatever the
// second left.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ProcessState.h"
#include "app/Session.h"
#include "e2e/ProgramRun.h"
#include "e2e/Sessions.h"

using namespace tarven;
using namespace tarven::e2e;

namespace {

struct Session {
  const char* name;
  std::vector<std::string> options;  // besides the script and the transcript
  std::string script;
  std::vector<std::string> files;  // everything it leaves
};

std::vector<std::string> Contents(const ProgramDir& dir, const Session& s) {
  std::vector<std::string> contents;
  for (const std::string& f : s.files) contents.push_back(dir.read(f));
  return contents;
}

// The session in this process, in `dir`, as `main` runs it.
int RunHere(const ProgramDir& dir, const Session& s) {
  dir.write("script.txt", s.script);
  std::vector<std::string> args = {PREDPREY_EXE};
  args.insert(args.end(), s.options.begin(), s.options.end());
  args.insert(args.end(), {"--script", "script.txt", "--transcript", "transcript.txt"});
  const CommandLine options = ParseCommandLine(args);
  static char name[] = PREDPREY_EXE;
  char* argv[] = {name, nullptr};
  int argc = 1;
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const int status = RunSession(options, argc, argv);
  std::filesystem::current_path(home);
  return status;
}

TEST(SessionReset, SessionsInOneProcessLeaveWhatFreshProcessesLeave) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const Session abrupt{"abrupt end",
                       {"--headless", "--record", "steps.txt"},
                       "continue auto\nmenu 2\ninput Cut short\nmenu 1\nok\nok\nok\nmenu 1\n"
                       "interrupt 200 T\ninterrupt 100 M\nmenu 7\nclose-status\n",
                       {"$CON1", "$CON2", "steps.txt", "transcript.txt"}};
  const Session whole{"whole session",
                      {"--headless", "--record", "steps.txt"},
                      WholeSession(),
                      {"$CON1", "$CON2", "steps.txt", "transcript.txt", "phase.bmp", "time.bmp",
                       "dialog.bmp"}};
  const Session batch{"batch run",
                      {"--batch", "pictures", "--record", "steps.txt"},
                      "ok\ninput 1500\n",
                      {"$CON1", "steps.txt", "transcript.txt", "pictures/graph-1.bmp",
                       "pictures/graph-1.png", "pictures/graph-2.bmp", "pictures/graph-2.png"}};

  std::map<std::string, std::vector<std::string>> fresh;
  for (const Session* s : {&abrupt, &whole, &batch}) {
    ProgramDir dir;
    dir.write("data.txt", WholeSessionDataFile());
    const RunResult r = dir.run(s->options, s->script);
    ASSERT_EQ(r.status, 0) << s->name << ": " << r.err;
    fresh[s->name] = Contents(dir, *s);
    for (const std::string& f : s->files)
      ASSERT_TRUE(std::filesystem::exists(dir.file(f))) << s->name << " left no " << f;
  }

  bool first = true;
  for (const Session* s : {&abrupt, &whole, &batch}) {
    SCOPED_TRACE(s->name);
    if (!first) ResetProcessState();
    first = false;
    ProgramDir dir;
    dir.write("data.txt", WholeSessionDataFile());
    ASSERT_EQ(RunHere(dir, *s), 0);
    const std::vector<std::string> here = Contents(dir, *s);
    for (std::size_t i = 0; i < s->files.size(); ++i)
      EXPECT_TRUE(here[i] == fresh[s->name][i]) << s->files[i] << " differs";
  }
}

}  // namespace
