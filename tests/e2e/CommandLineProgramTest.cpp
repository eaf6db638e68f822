/*
 * End-to-end tests that run the built program in a fresh ProgramDir and check its exit status,
 * standard output and standard error. They cover version and help text, the rejection of bad
 * options with status 64, batch picture output, and parameters given by --set reaching the record
 * and the transcript and surviving a replay. They also check that a CSV record, verified by an
 * external Python script, holds the same values as the data-file layout. The session text passed
 * to run is read as script.txt, as the error message of the bad-script case shows.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/ProgramRun.h"

using namespace tarven::e2e;

namespace {

// A plain substring test; an empty part always matches, so a case whose expected text is "" places
// no demand on that stream.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(CommandLineProgram, StatusAndStreamOfEachKindOfCommandLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;  // a part of what each stream must hold
  };
  // Every usage error exits with 64, whether the bad option comes first, follows another option,
  // lacks a value or sets an out-of-range parameter.
  const std::vector<Case> cases = {
      {{"--version"},
       0,
       "predprey " TARVEN_VERSION "\nCopyright (c) 2026 the predprey authors\n"
       "License: MIT <https://opensource.org/licenses/MIT>\n",
       ""},
      {{"-h"}, 0, "Usage: predprey [options] [/so]", ""},
      {{"--headless", "-x"}, 64, "", "predprey: unknown option -x\n(see predprey --help)\n"},
      {{"--bogus=1", "/so"}, 64, "", "predprey: unknown option --bogus\n"},
      {{"--batch="}, 64, "", "predprey: --batch needs a value\n"},
      {{"--batch", "b", "--set", "GROWTH=-1"},
       64,
       "",
       "predprey: --set GROWTH: a rate cannot be negative\n"},
      {{"--set=EndTime=0", "--batch", "b"},
       64,
       "",
       "predprey: --set EndTime: the end time must be above 0\n"},
      {{"--set", "K=1", "--batch", "b"}, 64, "", "predprey: --set no parameter \"K\""},
  };
  for (const auto& c : cases) {
    // A fresh directory for each case, so no file left by an earlier case is seen.
    ProgramDir dir;
    RunResult r = dir.run(c.args, "", false);
    EXPECT_EQ(r.status, c.status) << c.args[0] << r.err;
    EXPECT_TRUE(Has(r.out, c.out)) << r.out;
    EXPECT_TRUE(Has(r.err, c.err)) << r.err;
    // A failing run must write nothing to standard output; its message goes only to standard
    // error.
    if (c.status != 0) {
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST(CommandLineProgram, BatchRunWithValueAfterEqualsAndTheSwitchAfterIt) {
  ProgramDir dir;
  // A value after '=' is accepted, and the uppercase switch after the options selects the direct
  // run.
  RunResult r = dir.run({"--batch=pictures", "/SO"}, "", false);
  ASSERT_EQ(r.status, 0) << r.err;
  // The batch directory receives one PNG and one BMP picture.
  EXPECT_TRUE(std::filesystem::exists(dir.file("pictures/graph-1.png")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("pictures/graph-2.bmp")));
}

TEST(CommandLineProgram, GivenParametersGoIntoTheRecordAndTheTranscriptAndAReplayKeepsThem) {
  const std::string session = "continue auto\nmenu 1\nok\nok\nok\nmenu 1\nmenu 2\nmenu 6\n";
  ProgramDir dir;
  RunResult r =
      dir.run({"--headless", "--record", "rec.txt", "--set", "GROWTH=0.2", "--set", "endtime=300"},
              session);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string rec = dir.read("rec.txt");
  // The option used lowercase "endtime", yet the record and the transcript spell it EndTime: names
  // match regardless of case and are written in one spelling.
  EXPECT_TRUE(Has(rec, "; RABBITS MAXIMUM 20000; GROWTH 0.2; EndTime 300; replication 1\n")) << rec;
  // The last row is at exactly 300 and none at the next step of 0.125, so the run stops at the end
  // time.
  EXPECT_TRUE(Has(rec, "\n300 ")) << "the run ends at the end time given";
  EXPECT_FALSE(Has(rec, "\n300.125 "));
  const auto lines = dir.transcript();
  ASSERT_GE(lines.size(), 2u);
  // Command-line settings open the transcript as tab-separated lines marked with their origin.
  EXPECT_EQ(lines[0], "setting\t\t\t\tset GROWTH=0.2\tcommand line");
  EXPECT_EQ(lines[1], "setting\t\t\t\tset EndTime=300\tcommand line");

  // The transcript replayed elsewhere runs with the same values, and the
  // same values from a script's own lines give the same run.
  ProgramDir replay;
  // Replaying the transcript as a script must give a byte-for-byte identical record.
  replay.write("session.txt", dir.read("transcript.txt"));
  r = replay.run({"--headless", "--script", "session.txt", "--record", "rec.txt"}, "", false);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(replay.read("rec.txt"), rec);
  ProgramDir scripted;
  r = scripted.run({"--headless", "--record", "rec.txt"},
                   session + "set GROWTH=0.2\nset EndTime=3e2\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(scripted.read("rec.txt"), rec);
  // The command line has the last word.
  ProgramDir both;
  // The script's EndTime 100 is overridden by the command line's 300, so the record matches the
  // 300 run.
  r = both.run({"--headless", "--record", "rec.txt", "--set", "EndTime=300"},
               session + "set GROWTH=0.2\nset EndTime=100\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(both.read("rec.txt"), rec);
  // A script's value is checked as the command line's is.
  ProgramDir bad;
  r = bad.run({"--headless"}, "set DEATH=-1\n" + session);
  // A bad value in a script exits with 3, not with the 64 of a bad command line, and the message
  // names the script line.
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(Has(r.err, "script.txt line 1: set DEATH: a rate cannot be negative")) << r.err;
}

TEST(CommandLineProgram, ARecordNamedCsvIsReadByPythonsCsvModuleWithEveryValueExact) {
  // Two replications, so that the rows of the second follow the first with
  // no second header; the same session recorded in the data-file layout.
  const std::string session =
      "continue auto\nmenu 3\ninput 2\nno\nok\nok\nok\nmenu 1\nok\nok\nok\nmenu 2\nmenu 6\n";
  ProgramDir dir;
  // The uppercase .CSV extension still selects the CSV layout.
  RunResult r = dir.run({"--headless", "--record", "steps.CSV", "--set", "EndTime=20"}, session);
  ASSERT_EQ(r.status, 0) << r.err;
  r = dir.run({"--headless", "--record", "steps.dat", "--set", "EndTime=20"}, session);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string csv = dir.read("steps.CSV");
  // rfind at position 0 returning 0 means the file starts with the header and first row.
  EXPECT_EQ(csv.rfind("TIME,RABBITS,FOXES\n0.125,1007.4230708843102,740.71754574267675\n", 0), 0u)
      << csv.substr(0, 100);
  const std::string command = "python3 '" TESTS_SOURCE_DIR "/scripts/check_record_csv.py' '" +
                              dir.file("steps.CSV").string() + "' '" +
                              dir.file("steps.dat").string() + "' > '" +
                              dir.file("check.txt").string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << dir.read("check.txt");
  // Two replications of 160 steps each (20 / 0.125) give 320 rows, so the second replication adds
  // rows without a second header.
  EXPECT_EQ(dir.read("check.txt"), "320 rows\n");
}

TEST(CommandLineProgram, HelpListsEveryExitStatusAndPointsToTheManual) {
  ProgramDir dir;
  RunResult r = dir.run({"--help"}, "", false);
  ASSERT_EQ(r.status, 0);
  // Each exit status the program uses must appear in the help text, together with the pointer to
  // the manual page.
  for (const char* line :
       {"-h, --help", "  0 ", "  1 ", "  2 ", "  3 ", "  64 ", "  75 ", "  128+N ", "man predprey"})
    EXPECT_TRUE(Has(r.out, line)) << line;
  // The help must not point into the source tree.
  EXPECT_FALSE(Has(r.out, "docs/")) << "a path inside the sources";
}

}  // namespace
