#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/ProgramRun.h"

using namespace tarven::e2e;

namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(CommandLineProgram, StatusAndStreamOfEachKindOfCommandLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;  // a part of what each stream must hold
  };
  const std::vector<Case> cases = {
      {{"--version"}, 0, "predprey " TARVEN_VERSION "\n", ""},
      {{"-h"}, 0, "Usage: predprey [options] [/so]", ""},
      {{"--headless", "-x"}, 64, "", "predprey: unknown option -x\n(see predprey --help)\n"},
      {{"--bogus=1", "/so"}, 64, "", "predprey: unknown option --bogus\n"},
      {{"--batch="}, 64, "", "predprey: --batch needs a value\n"},
  };
  for (const auto& c : cases) {
    ProgramDir dir;
    RunResult r = dir.run(c.args, "", false);
    EXPECT_EQ(r.status, c.status) << c.args[0] << r.err;
    EXPECT_TRUE(Has(r.out, c.out)) << r.out;
    EXPECT_TRUE(Has(r.err, c.err)) << r.err;
    if (c.status != 0) {
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST(CommandLineProgram, BatchRunWithValueAfterEqualsAndTheSwitchAfterIt) {
  ProgramDir dir;
  RunResult r = dir.run({"--batch=pictures", "/SO"}, "", false);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.file("pictures/graph-1.png")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("pictures/graph-2.bmp")));
}

TEST(CommandLineProgram, HelpListsEveryExitStatusAndPointsToTheManual) {
  ProgramDir dir;
  RunResult r = dir.run({"--help"}, "", false);
  ASSERT_EQ(r.status, 0);
  for (const char* line :
       {"-h, --help", "  0 ", "  1 ", "  2 ", "  3 ", "  64 ", "  75 ", "  128+N ", "man predprey"})
    EXPECT_TRUE(Has(r.out, line)) << line;
  EXPECT_FALSE(Has(r.out, "docs/")) << "a path inside the sources";
}

}  // namespace
