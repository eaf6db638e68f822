// The program writes and reads numbers the same way whatever the user's
// locale: one whole session, under the C locale and under a German one
// (decimal comma), headless and on the desktop widgets, leaves the same
// files byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/ProgramRun.h"

using namespace tarven::e2e;

namespace {

// A data file for the graphics dialog: names in the files' code page
// ("Füchse" with the byte FC), numbers with points and exponents.
std::string DataFile() {
  std::string data = "Zeit\r\nHasen\r\nF\xFC" "chse\r\n#\r\n";
  for (int i = 0; i <= 40; ++i)
    data += std::to_string(i) + ".25 " + std::to_string(1000 + 7 * i) + ".5e0 " +
            std::to_string(75 - i) + ".125E+1\r\n";
  return data;
}

// Every output the session leaves.
const std::vector<std::string> kFiles = {"$CON1",     "$CON2",    "steps.txt",  "transcript.txt",
                                         "phase.bmp", "time.bmp", "dialog.bmp", "stdout.txt",
                                         "stderr.txt"};

// Title, starting values typed (with refused out-of-range and non-finite
// answers), the event list, a trace switched on and shown by an Interrupt,
// the run to 650 and its report, pictures saved, additional time (refused
// answers again), two replications, a data-file graph through the dialog
// with its grid edited (refused cells too), its picture saved after the
// closing redraw, and Quit.
const char* kSession =
    "continue auto\n"
    "menu 2\n"
    "input Lauf 1\n"
    "menu 1\n"
    "input 1e400\n"
    "ok\n"
    "input inf\n"
    "ok\n"
    "input -NaN\n"
    "ok\n"
    "input 1200.5\n"
    "input 7.5025e2\n"
    "ok\n"
    "menu 5\n"
    "menu 7\n"
    "interrupt 300 M\n"
    "menu 1\n"
    "menu 2\n"
    "save 1 phase.bmp\n"
    "save 2 time.bmp\n"
    "menu 5\n"
    "input 1.5e999\n"
    "input nan\n"
    "input 10.5\n"
    "menu 2\n"
    "menu 3\n"
    "input 2\n"
    "no\n"
    "ok\nok\nok\n"
    "ok\nok\nok\n"
    "menu 2\n"
    "menu 4\n"
    "file data.txt\n"
    "dialog select Hasen F\xC3\xBC" "chse\n"
    "dialog add\n"
    "dialog accept\n"
    "dialog cell 1 0 -0.5\n"
    "dialog cell 2 1 1e400\n"
    "ok\n"
    "dialog cell 2 1 0,5\n"
    "ok\n"
    "dialog cell 2 1 1.25e3\n"
    "dialog range 0 -1.5\n"
    "dialog apply\n"
    "continue manual\n"
    "dialog finish\n"
    "ok\n"
    "save 1 dialog.bmp\n"
    "ok\n"
    "menu 6\n";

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
    dir.write("data.txt", DataFile());
    std::vector<std::string> command = run.env;
    command.push_back(PREDPREY_EXE);
    command.insert(command.end(), run.args.begin(), run.args.end());
    command.insert(command.end(), {"--record", "steps.txt"});
    RunResult r = dir.run(command, kSession, true, "/usr/bin/env");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> files;
    for (const auto& f : kFiles) files.push_back(dir.read(f));
    outputs.push_back(files);

    // What the session must have done, so that equal files mean something.
    const std::string transcript = dir.read("transcript.txt");
    for (const char* seen :
         {"Confirm or change data\tRABBITS INITIAL\t1e400\tinput inf",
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
  for (std::size_t i = 0; i < kFiles.size(); ++i) {
    EXPECT_TRUE(outputs[0][i] == outputs[1][i]) << kFiles[i] << " differs headless";
    EXPECT_TRUE(outputs[2][i] == outputs[3][i]) << kFiles[i] << " differs on the desktop";
    EXPECT_TRUE(outputs[0][i] == outputs[2][i]) << kFiles[i] << " differs between the platforms";
  }
}

}  // namespace
