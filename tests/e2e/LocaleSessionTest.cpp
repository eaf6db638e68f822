// The program writes and reads numbers the same way whatever the user's
// locale: one whole session, under the C locale and under a German one
// (decimal comma), headless and on the desktop widgets, leaves the same
// files byte for byte.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/ProgramRun.h"
#include "e2e/Sessions.h"

using namespace tarven::e2e;

namespace {

// Every output the session leaves.
const std::vector<std::string> SessionFiles = {"$CON1",          "$CON2",      "steps.txt",
                                               "transcript.txt", "phase.bmp",  "time.bmp",
                                               "dialog.bmp",     "stdout.txt", "stderr.txt"};

struct Setting {
  const char* name;
  std::vector<std::string> env;   // locale settings
  std::vector<std::string> args;  // platform
};

TEST(LocaleSession, TheSameFilesUnderEveryLocaleHeadlessAndOnTheWidgets) {
  const std::vector<std::string> c = {"LANG=C", "LC_ALL=C"};
  const std::vector<std::string> german = {"LANG=de_DE.UTF-8", "LC_ALL=de_DE.UTF-8"};
  const std::vector<Setting> runs = {{"headless, C", c, {"--headless"}},
                                     {"headless, de_DE", german, {"--headless"}},
                                     {"desktop, C", c, {}},
                                     {"desktop, de_DE", german, {}}};
  std::vector<std::vector<std::string>> outputs;
  for (const Setting& run : runs) {
    SCOPED_TRACE(run.name);
    ProgramDir dir;
    dir.write("data.txt", WholeSessionDataFile());
    std::vector<std::string> command = run.env;
    command.push_back(PREDPREY_EXE);
    command.insert(command.end(), run.args.begin(), run.args.end());
    command.insert(command.end(), {"--record", "steps.txt"});
    RunResult r = dir.run(command, WholeSession(), true, "/usr/bin/env");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> files;
    for (const auto& f : SessionFiles) files.push_back(dir.read(f));
    outputs.push_back(files);

    // What the session must have done, so that equal files mean something.
    const std::string transcript = dir.read("transcript.txt");
    for (const char* seen : {"Confirm or change data\tRABBITS INITIAL\t1e400\tinput inf",
                             "Aditional time\tEnter:\t               \tinput nan",
                             "message-box\tError\tInvalid number", "graphics-dialog"})
      EXPECT_NE(transcript.find(seen), std::string::npos) << seen;
    EXPECT_NE(dir.read("$CON2").find("NODE RF[1]"), std::string::npos);
    EXPECT_NE(dir.read("steps.txt").find("RABBITS INITIAL 1200.5; FOXES INITIAL 750.25"),
              std::string::npos);
    for (const char* picture : {"phase.bmp", "time.bmp", "dialog.bmp"})
      EXPECT_GT(dir.read(picture).size(), 54u) << picture;
  }
  ASSERT_EQ(outputs.size(), runs.size());
  // Each platform against itself under the two locales; then the two
  // platforms, which write the same files too.
  for (std::size_t i = 0; i < SessionFiles.size(); ++i) {
    EXPECT_TRUE(outputs[0][i] == outputs[1][i]) << SessionFiles[i] << " differs headless";
    EXPECT_TRUE(outputs[2][i] == outputs[3][i]) << SessionFiles[i] << " differs on the desktop";
    EXPECT_TRUE(outputs[0][i] == outputs[2][i])
        << SessionFiles[i] << " differs between the platforms";
  }
}

}  // namespace
