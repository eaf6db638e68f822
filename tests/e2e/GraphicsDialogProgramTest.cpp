#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/ProgramRun.h"
#include "support/Transcript.h"

using namespace tarven::e2e;

namespace {

// The kind (first column) and the message (third) of every interaction.
std::vector<std::string> Flow(const std::vector<std::string>& transcript) {
  std::vector<std::string> out;
  for (const auto& e : tarven::testing::ParseTranscript(transcript))
    out.push_back(e.kind + (e.message.empty() ? "" : ": " + e.message));
  return out;
}

// From the main menu's "&Graphic": TIME against RABBITS and FOXES of `file`,
// every row drawn, the graph closed after "Continue", then Quit.
std::string DrawScript(const std::string& file) {
  return "ok\n"
         "menu 4\n"
         "file " +
         file +
         "\n"
         "dialog select RABBITS FOXES\n"
         "dialog add\n"
         "dialog accept\n"
         "dialog apply\n"
         "dialog finish\n"
         "ok\n"
         "ok\n"
         "menu 6\n";
}

void ExpectDrawnAndClosed(const ProgramDir& dir, const RunResult& r) {
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> flow = Flow(dir.transcript());
  ASSERT_EQ(flow.size(), 11u) << ::testing::PrintToString(flow);
  EXPECT_EQ(flow[2], "open-dialog");
  for (int i = 3; i <= 7; ++i) EXPECT_EQ(flow[i], "graphics-dialog") << i;
  EXPECT_EQ(flow[8], "status-ok: Closing Graphics");
  EXPECT_EQ(flow[9], "status-ok: Continue");
  EXPECT_EQ(flow[10].rfind("popup-menu: &Initialize and run", 0), 0u);
}

// The same file and script on the headless platform (CR LF lines) and on the
// real dialog (LF lines), whose lists, buttons and grids are clicked and
// typed into as a person would.
struct DrawCase {
  const char* name;
  std::vector<std::string> args;
  const char* lineEnd;
};

class DrawsADataFile : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawsADataFile, FromTheMainMenuAndGoesOn) {
  const DrawCase& c = GetParam();
  ProgramDir dir;
  const std::string end = c.lineEnd;
  std::string data = "TIME" + end + "RABBITS" + end + "FOXES" + end + "#" + end;
  for (int i = 0; i <= 100; ++i)
    data += std::to_string(i) + " " + std::to_string(1000 + 10 * i) + " " +
            std::to_string(750 - 3 * i) + end;
  dir.write("data.txt", data);
  ExpectDrawnAndClosed(dir, dir.run(c.args, DrawScript("data.txt")));
}

INSTANTIATE_TEST_SUITE_P(GraphicsDialogProgram, DrawsADataFile,
                         ::testing::Values(DrawCase{"Headless", {"--headless"}, "\r\n"},
                                           DrawCase{"DesktopWidgets", {}, "\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GraphicsDialogProgram, OneEnterValidatesACellOnBothPlatforms) {
  // Each refused value brings its error box at once, on the real grid too,
  // where the scripted user types into the cell's editor and presses Enter.
  ProgramDir dir;
  dir.write("data.txt", "TIME\nRABBITS\nFOXES\n#\n0 1000 750\n1 1010 747\n2 1020 744\n");
  const std::string script =
      "ok\nmenu 4\nfile data.txt\n"
      "dialog select RABBITS FOXES\ndialog add\ndialog accept\n"
      "dialog cell 1 2 5\nok\n"    // Line 5
      "dialog cell 2 0 800\nok\n"  // above FOXES' minimum
      "dialog cell 2 1 1e9\n"      // a wider maximum: taken
      "dialog range 0 x\nok\n"     // not a number
      "dialog cell 1 2 3\n"
      "dialog apply\ndialog finish\nok\nok\nmenu 6\n";
  std::vector<std::string> flows[2];
  for (int desktop = 0; desktop <= 1; ++desktop) {
    RunResult r =
        dir.run(desktop ? std::vector<std::string>{} : std::vector<std::string>{"--headless"},
                script);
    ASSERT_EQ(r.status, 0) << desktop << r.err;
    flows[desktop] = Flow(dir.transcript());
  }
  const std::vector<std::string>& flow = flows[1];
  ASSERT_EQ(flow.size(), 19u) << ::testing::PrintToString(flow);
  EXPECT_EQ(flow[7], "message-box: Line with must be 1..4");
  EXPECT_EQ(flow[9], "message-box: Minimum > current minimum");
  EXPECT_EQ(flow[12], "message-box: Invalid number");
  EXPECT_EQ(flows[0], flows[1]);
}

TEST(GraphicsDialogProgram, ABadFileIsReportedAndTheProgramGoesOn) {
  ProgramDir dir;
  dir.write("bad.txt", "TIME\nRABBITS\n#\n0 1000\n1 1o10\n");
  RunResult r = dir.run({"--headless"}, "ok\nmenu 4\nfile bad.txt\nok\nmenu 6\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> flow = Flow(dir.transcript());
  ASSERT_EQ(flow.size(), 5u) << ::testing::PrintToString(flow);
  EXPECT_EQ(flow[3],
            "message-box: Invalid number in the data file \"bad.txt\", data row 2, "
            "column 2 (RABBITS): \"1o10\"");
  EXPECT_EQ(flow[4].rfind("popup-menu: &Initialize and run", 0), 0u);
}

TEST(GraphicsDialogProgram, DrawsAgainWhatARunRecorded) {
  ProgramDir dir;
  RunResult recorded = dir.run({"--batch", "out", "--record", "run.txt"}, "", false);
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  ASSERT_EQ(dir.read("run.txt").rfind("TIME\nRABBITS\nFOXES\n#", 0), 0u);
  ExpectDrawnAndClosed(dir, dir.run({"--headless"}, DrawScript("run.txt")));
}

}  // namespace
