// The desktop program on its real Qt widgets (offscreen platform), driven by
// the same scripted user as the headless program. Where both platforms can
// play a script, their transcripts must be the same line for line: the
// scripted user then did the same things to the widgets that the headless
// platform does to its records.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "e2e/ProgramRun.h"

using namespace tarven::e2e;
namespace fs = std::filesystem;

namespace {

const char* StartingValues = "ok\nok\nok\n";  // the model's three starting values

// The Qt program, with environment settings of its own when given.
RunResult runQt(const ProgramDir& dir, const std::string& script,
                const std::vector<std::string>& args = {},
                const std::vector<std::string>& env = {}) {
  if (env.empty()) return dir.run(args, script);
  std::vector<std::string> all = env;
  all.push_back(PREDPREY_EXE);
  all.insert(all.end(), args.begin(), args.end());
  return dir.run(all, script, true, "/usr/bin/env");
}

bool contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

std::string command(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

struct Scenario {
  const char* name;
  std::string script;
  std::vector<std::string> expected;  // transcript fragments, each must appear
};

}  // namespace

// Every main path of the program, played on both platforms.
TEST(QtProgram, PlaysTheScriptsAsTheHeadlessPlatformDoes) {
  const std::string start = std::string("ok\nmenu 1\n") + StartingValues + "menu 1\n";
  const std::vector<Scenario> scenarios = {
      {"start, OK, initialize, prompts, continue, run to 650, statistics menu, quit",
       start + "menu 3\nmenu 6\n",
       {"status-ok\tpredprey\tStart\t\tok\tline 1",
        "input-box\tConfirm or modify:\tRABBITS INITIAL\t     1000\tok\tline 3",
        "input-box\tConfirm or modify:\tRABBITS MAXIMUM\t    20000\tok\tline 5",
        "popup-menu\tstatistics menu\t&Continue | &Menu | &Frequency tables\t\tmenu 3",
        "popup-menu\tmain menu", "menu 6\tline 8"}},
      {"three replications with statistics after each",
       "continue auto\nmenu 3\ninput 3\nyes\n" + std::string(StartingValues) +
           "menu 1\nmenu 2\nok\nok\nok\nmenu 2\nok\nok\nok\nmenu 2\nmenu 2\nmenu 6\n",
       {"input-box\tReplications\tEnter number:\t1\tinput 3",
        "message-box\tConfirm\tStatistics each Replication ?\t\tyes"}},
      {"additional time after a finished run",
       "continue auto\nmenu 1\n" + std::string(StartingValues) +
           "menu 1\nmenu 2\nmenu 5\ninput 100\nmenu 2\nmenu 6\n",
       {"input-box\tAditional time\tEnter:\t               \tinput 100"}},
      {"interrupt with Activate Trace, then again with the trace on",
       "continue auto\nmenu 1\n" + std::string(StartingValues) +
           "menu 1\ninterrupt 5 T\ninterrupt 10 M\nmenu 1\nmenu 2\nmenu 6\n",
       {"deed\t\t\t\tinterrupt 5 T\tline 7", "running-options\tRunning options\t\t\toption T",
        "running-options\tRunning options\t\t\toption M\tline 8"}},
      {"future event list, then quit from the run menu",
       "continue auto\nmenu 1\n" + std::string(StartingValues) + "menu 5\nmenu 9\n",
       {"display &Future Event List", "menu 5\tline 6", "menu 9\tline 7"}},
      {"run menu items sharing a letter, typed and refused answers",
       "continue auto\nmenu 2\ninput My run\nmenu 1\ninput 500\ninput abc\nok\ninput 600\n"
       "cancel\nmenu 6\nno\ninterrupt 3 M\nmenu 2\nmenu 2\nmenu 6\n",
       {"input-box\tTitle of Experiment\tEnter title\tBasic Experiment                 \tinput My "
        "run",
        "message-box\tError\tInvalid input\t\tok",
        "input-box\tConfirm or change data\tFOXES   INITIAL\tabc\tinput 600",
        "input-box\tConfirm or modify:\tRABBITS MAXIMUM\t    20000\tcancel",
        "message-box\tConfirm\tDisplay Statistics\t\tno",
        "running-options\tRunning options\t\t\toption M",
        "display or &Skip statistics after replication | &Trace | &Quit\t\tmenu 2\tline 13"}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    ProgramDir qt, headless;
    // The recorded integration steps show that typed values reached the model.
    RunResult rq = runQt(qt, s.script, {"--record", "steps.txt"});
    RunResult rh = headless.run({"--headless", "--record", "steps.txt"}, s.script);
    EXPECT_EQ(rq.status, 0) << rq.err;
    EXPECT_EQ(rh.status, 0) << rh.err;
    EXPECT_EQ(joined(qt.transcript()), joined(headless.transcript()));
    for (const auto& e : s.expected) EXPECT_TRUE(contains(qt.transcript(), e)) << e;
    EXPECT_EQ(qt.read("$CON1"), headless.read("$CON1"));
    EXPECT_EQ(qt.read("$CON2"), headless.read("$CON2"));
    EXPECT_EQ(qt.read("steps.txt"), headless.read("steps.txt"));
    EXPECT_FALSE(qt.read("steps.txt").empty());
  }
}

// Save As writes the console's text as shown, in the output files' code page
// with CR LF; Print puts six empty lines first and a margin of nine blanks
// before every line.
TEST(QtProgram, ConsoleSaveAsAndPrintToPdf) {
  ProgramDir dir;
  dir.write("saved.txt", "an older file that Save As replaces without asking\r\n");
  RunResult r = runQt(dir, "continue auto\nmenu 1\n" + std::string(StartingValues) +
                               "menu 5\nconsole trace save\nfile saved.txt\n"
                               "console trace print\nprint printed.pdf\nmenu 9\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto t = dir.transcript();
  EXPECT_TRUE(contains(t, "deed\t\t\t\tat wait console trace save\tline 7")) << joined(t);
  EXPECT_TRUE(contains(t, "save-dialog\tSave As\t\t\tfile saved.txt\tline 8"));
  EXPECT_TRUE(
      contains(t, "print-dialog\tPrint\tpredprey Trace Output\t\tprint printed.pdf\tline 10"));

  const std::string listing = dir.read("$CON2");
  ASSERT_NE(listing.find("Future Event List"), std::string::npos);
  EXPECT_EQ(dir.read("saved.txt"), listing);  // already CP1252 with CR LF

  ASSERT_TRUE(fs::exists(dir.file("printed.pdf")));
  const std::string pdf = dir.file("printed.pdf").string();
  const std::string text = command("pdftotext -layout '" + pdf + "' - 2>&1");
  EXPECT_NE(text.find("Future Event List at Time"), std::string::npos) << text;
  EXPECT_NE(text.find("NODE"), std::string::npos) << text;

  // Where the first words stand on the page, in character cells and lines
  // from the printable area, which starts half an inch (36 points) in.
  const std::string boxes = command("pdftotext -bbox '" + pdf + "' - 2>&1");
  std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
  std::vector<std::tuple<double, double, double, std::string>> words;
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word);
       it != std::sregex_iterator(); ++it)
    words.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), (*it)[4]);
  ASSERT_GE(words.size(), 6u) << boxes;
  auto find = [&](const std::string& w) {
    for (auto& e : words)
      if (std::get<3>(e) == w) return e;
    ADD_FAILURE() << "no word " << w;
    return words.front();
  };
  const auto future = find("Future");  // the listing's second line (its first is empty)
  const auto node = find("NODE");      // its third line
  const double cell = (std::get<2>(node) - std::get<0>(node)) / 4;
  const double line = std::get<1>(node) - std::get<1>(future);
  ASSERT_GT(cell, 2.0);
  ASSERT_GT(line, 5.0);
  EXPECT_NEAR(std::get<0>(future), std::get<0>(node), 0.5);
  EXPECT_NEAR((std::get<0>(future) - 36) / cell, 9.0, 0.25) << "nine blanks before each line";
  EXPECT_NEAR((std::get<1>(future) - 36) / line, 7.0, 0.25)
      << "six empty lines, then the listing's own empty first line";
}

// A file too large for its console: the warning, the save dialog, and the
// overwrite question for an existing target.
TEST(QtProgram, OversizedFileOfferedForSaving) {
  struct Case {
    const char* answer;
    bool targetReplaced;
  };
  for (const Case c : {Case{"no", false}, Case{"yes", true}}) {
    SCOPED_TRACE(c.answer);
    ProgramDir dir;
    dir.write("keep.txt", "the user's own file\r\n");
    RunResult r = runQt(dir,
                        "continue auto\nmenu 1\n" + std::string(StartingValues) +
                            "menu 5\nok\nfile keep.txt\n" + c.answer + "\nmenu 9\n",
                        {}, {"PREDPREY_CONSOLE_CAPACITY=20"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto t = dir.transcript();
    EXPECT_TRUE(contains(
        t, "message-box\tWarning\tTrace file too large. Save and use WordPad to see it\t\tok"))
        << joined(t);
    EXPECT_TRUE(contains(t, "save-dialog\tSave As\t\t\tfile keep.txt"));
    EXPECT_TRUE(contains(t, std::string("message-box\tConfirm\tFile exists, overwite it ?\t\t") +
                                c.answer));
    if (c.targetReplaced) {
      EXPECT_NE(dir.read("keep.txt").find("Future Event List"), std::string::npos);
      EXPECT_EQ(dir.read("$CON2"), "");  // started anew
    } else {
      EXPECT_EQ(dir.read("keep.txt"), "the user's own file\r\n");
      EXPECT_NE(dir.read("$CON2").find("Future Event List"), std::string::npos);
    }
  }
}

// Closing the status window in the middle of a run ends the program at once,
// normally, with the output files on disk.
TEST(QtProgram, ClosingTheStatusWindowEndsTheRun) {
  ProgramDir qt, headless;
  const std::string script =
      "continue auto\nmenu 1\n" + std::string(StartingValues) + "menu 1\nclose-status\n";
  RunResult rq = runQt(qt, script);
  RunResult rh = headless.run({"--headless"}, script);
  EXPECT_EQ(rq.status, 0) << rq.err;
  EXPECT_EQ(joined(qt.transcript()), joined(headless.transcript()));
  EXPECT_TRUE(contains(qt.transcript(), "deed\t\t\t\tat 1 close-status\tline 7"));
  EXPECT_TRUE(fs::exists(qt.file("$CON1")));
  EXPECT_EQ(qt.read("$CON1"), headless.read("$CON1"));
}

// A script that does not fit ends the program with status 3 and says why,
// also where the misfit is found inside a window handler (the running-options
// wait runs inside the Interrupt button's click) or a wait nobody can answer.
TEST(QtProgram, ScriptErrorsEndTheProgramWithoutHanging) {
  struct Case {
    const char* name;
    std::string script;
    const char* message;
  };
  const std::string run = "continue auto\nmenu 1\n" + std::string(StartingValues) + "menu 1\n";
  const std::vector<Case> cases = {
      {"a popup menu with the script run out", "continue auto\n", "script ran out"},
      {"a line of the wrong kind", "continue auto\ninput 3\n", "does not fit the wait"},
      {"a disabled running option", run + "interrupt 5 U\n", "cannot be clicked now"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramDir dir;
    RunResult r = runQt(dir, c.script);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}
