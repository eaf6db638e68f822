// --new-folder, as the desktop menu starts the program: a folder of its own
// for each launch under the documents folder, and nothing written where it
// was started but the files the command line names.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/LaunchFolder.h"
#include "e2e/ProgramRun.h"

using namespace tarven::e2e;
namespace fs = std::filesystem;

namespace {

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// A short run on the real widgets (offscreen) or headless, to its Quit.
const char* Session = "continue auto\nmenu 1\nok\nok\nok\nmenu 1\nmenu 2\nmenu 6\n";

TEST(NewFolder, NamesTellTheLaunchesOfOneSecondApart) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 15;
  t.tm_hour = 8;
  t.tm_min = 3;
  t.tm_sec = 2;
  EXPECT_EQ(tarven::LaunchFolderName(t, 1), "2026-12-15 08.03.02");
  EXPECT_EQ(tarven::LaunchFolderName(t, 2), "2026-12-15 08.03.02 (2)");
}

TEST(NewFolder, ARunGoesToAFolderOfItsOwnAndLeavesTheStartingFolderAlone) {
  ProgramDir dir;
  // The person's own files where the program starts, and a documents folder.
  dir.write("$CON2", "a file of mine\n");
  dir.write("home/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  const std::set<std::string> before = Entries(dir.path());
  // Paths on the command line are the starting folder's, as typed.
  RunResult r = dir.run({"--new-folder", "--set", "EndTime=20", "--record", "steps.csv"}, Session);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("$CON2"), "a file of mine\n");
  std::set<std::string> after = Entries(dir.path());
  for (const char* named :
       {"script.txt", "transcript.txt", "steps.csv", "stdout.txt", "stderr.txt"})
    after.erase(named);
  EXPECT_EQ(after, before);
  EXPECT_FALSE(dir.read("steps.csv").empty());

  const fs::path parent = dir.file("home/Dokumente/predprey");
  ASSERT_TRUE(fs::is_directory(parent));
  const std::set<std::string> runs = Entries(parent);
  ASSERT_EQ(runs.size(), 1u);
  const fs::path folder = parent / *runs.begin();
  EXPECT_TRUE(fs::exists(folder / "$CON1"));
  EXPECT_FALSE(fs::exists(folder / "$CON.lock"));
  EXPECT_EQ(r.out, "predprey: the files of this run are in " + folder.string() + "\n");
}

TEST(NewFolder, TwoLaunchesAtOnceBothRunEachInItsOwnFolder) {
  ProgramDir dir;  // no documents folder set: the home folder's predprey/
  dir.write("$CON2", "a file of mine\n");
  const int first = dir.start({"--new-folder", "--headless"}, Session, "first");
  const int second = dir.start({"--new-folder", "--headless"}, Session, "second");
  for (int pid : {first, second}) {
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << dir.read("first.err") << dir.read("second.err");
  }
  const std::set<std::string> runs = Entries(dir.file("home/predprey"));
  EXPECT_EQ(runs.size(), 2u);
  for (const std::string& run : runs)
    EXPECT_TRUE(fs::exists(dir.file("home/predprey") / run / "$CON1")) << run;
  EXPECT_EQ(dir.read("$CON2"), "a file of mine\n");
  EXPECT_FALSE(fs::exists(dir.file("$CON1")));
  EXPECT_FALSE(fs::exists(dir.file("$CON.lock")));
}

}  // namespace
