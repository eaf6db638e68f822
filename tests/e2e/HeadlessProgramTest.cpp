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

namespace {

std::uint64_t Fnv1a(const std::string& bytes) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3u;
  return h;
}

// The rows of a --record file, without the header that names the run.
std::string RecordedRows(const std::string& file) {
  std::size_t hash = file.find("\n#");
  std::size_t end = hash == std::string::npos ? hash : file.find('\n', hash + 1);
  return end == std::string::npos ? std::string() : file.substr(end + 1);
}

}  // namespace

TEST(HeadlessProgram, TracedRunsStayByteForByte) {
  // A whole run traced from its first event, with every step recorded: the
  // default values, and RABBITS INITIAL 1e5, whose steps are rejected and
  // shortened. The values were taken from the program before its integrator
  // was restructured and bounded; the rows of 1e5 since carry each step's
  // own time where a step ends short of its event (the values and the trace
  // are the same).
  struct Case {
    const char* rabbits;
    std::uint64_t rows, trace;
  };
  for (const Case& c : {Case{"ok", 0xfcb66ff64b2d6788u, 0xd6ef5b01b3139fe1u},
                        Case{"input 1e5", 0xabe5348b2e9866fu, 0xc934afde5134d3edu}}) {
    ProgramDir dir;
    RunResult r = dir.run({"--headless", "--record", "rec.txt"},
                          std::string("continue auto\nmenu 1\n") + c.rabbits +
                              "\nok\nok\nmenu 7\nmenu 2\nmenu 6\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Fnv1a(RecordedRows(dir.read("rec.txt"))), c.rows) << c.rabbits;
    EXPECT_EQ(Fnv1a(dir.read("$CON2")), c.trace) << c.rabbits;
  }
}
