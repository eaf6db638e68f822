// One program per folder: a program started where another one runs refuses
// at once, naming the other, and touches none of its files; a program that
// was killed leaves no lock behind.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/ProgramRun.h"

using namespace tarven::e2e;
namespace fs = std::filesystem;

namespace {

bool exited(int pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

TEST(OneProgramPerFolder, ASecondProgramIsRefusedAndALockDiesWithItsProgram) {
  ProgramDir dir;
  // The first program lists the event list into $CON2, runs to 650 while
  // recording, and goes on into ten million days of additional time.
  const int first = dir.start({"--headless", "--record", "steps.txt"},
                              "continue auto\nmenu 1\nok\nok\nok\nmenu 5\nmenu 1\nmenu 2\n"
                              "menu 5\ninput 1e7\n",
                              "first");
  ASSERT_GT(first, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (dir.read("$CON2").empty() && !exited(first) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Held still, so that its files cannot change while the others try.
  ASSERT_EQ(kill(first, SIGSTOP), 0) << dir.read("first.err");
  ASSERT_FALSE(dir.read("$CON2").empty()) << dir.read("first.err");
  const std::vector<std::string> files = {"$CON1", "$CON2", "steps.txt", "first.transcript"};
  std::vector<std::string> before;
  for (const auto& f : files) before.push_back(dir.read(f));
  EXPECT_EQ(dir.read("$CON.lock"), std::to_string(first) + "\n");

  // Every way of running the program writes $CON1 and $CON2 here, so every
  // one is refused: the desktop, headless, batch and /so.
  const std::vector<std::vector<std::string>> modes = {{"--record", "steps.txt"},
                                                       {"--headless", "--record", "steps.txt"},
                                                       {"--batch", "out"},
                                                       {"/so", "--headless"}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode[0]);
    RunResult r = dir.run(mode, "continue auto\nmenu 6\n");
    EXPECT_EQ(r.status, 75);
    EXPECT_EQ(r.err, "predprey: another predprey (process " + std::to_string(first) +
                         ") is running in this folder and owns its output files $CON1 and "
                         "$CON2; start this one in another folder\n");
    EXPECT_EQ(dir.read("transcript.txt"), "") << "refused before anything was opened";
    for (std::size_t i = 0; i < files.size(); ++i)
      EXPECT_EQ(dir.read(files[i]), before[i]) << files[i];
  }
  EXPECT_FALSE(fs::exists(dir.file("out")));

  // Killed without a chance to clean up: the lock goes with the process.
  ASSERT_EQ(kill(first, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  EXPECT_TRUE(fs::exists(dir.file("$CON.lock")));
  RunResult next = dir.run({"--batch", "out"}, "", false);
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_TRUE(fs::exists(dir.file("out/graph-1.bmp")));
  // A program that ends removes its lock file.
  EXPECT_FALSE(fs::exists(dir.file("$CON.lock")));
}

}  // namespace
