#include <gtest/gtest.h>

#include "e2e/ProgramRun.h"

using namespace tarven::e2e;

TEST(HeadlessProgram, BatchRunEndsNormallyAndLeavesTheOutputFiles) {
  ProgramDir dir;
  RunResult r = dir.run({"--batch", "out"}, "", false);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.file("$CON1")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("$CON2")));
}
