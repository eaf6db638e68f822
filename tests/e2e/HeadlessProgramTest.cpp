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
  // are the same). Both graphs' pictures at the end of the run are pinned
  // as the program drew them when they were added here: one changed pixel
  // shows. The model keeps no statistics, so its report is empty.
  struct Case {
    const char* rabbits;
    std::uint64_t rows, trace, phasePicture, timePicture;
  };
  for (const Case& c : {Case{"ok", 0xfcb66ff64b2d6788u, 0xd6ef5b01b3139fe1u, 0x73defcc111954120u,
                             0x85f8bd07579ff2d1u},
                        Case{"input 1e5", 0xabe5348b2e9866fu, 0xc934afde5134d3edu,
                             0xcec555f7a0b16febu, 0x41535b429811f67u}}) {
    SCOPED_TRACE(c.rabbits);
    ProgramDir dir;
    // The pictures are saved at the first wait after Quit, "Closing
    // Graphics", before the closing redraws.
    RunResult r = dir.run({"--headless", "--record", "rec.txt"},
                          std::string("continue auto\nmenu 1\n") + c.rabbits +
                              "\nok\nok\nmenu 7\nmenu 2\nmenu 6\nsave 1 g1.bmp\nsave 2 g2.bmp\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The value found is printed in hexadecimal, to be compared or pinned.
    auto expectHash = [&](const std::string& file, std::uint64_t want) {
      const std::uint64_t got = Fnv1a(dir.read(file));
      EXPECT_EQ(got, want) << file << ": 0x" << std::hex << got;
    };
    const std::uint64_t rows = Fnv1a(RecordedRows(dir.read("rec.txt")));
    EXPECT_EQ(rows, c.rows) << "rows: 0x" << std::hex << rows;
    expectHash("$CON2", c.trace);
    expectHash("g1.bmp", c.phasePicture);
    expectHash("g2.bmp", c.timePicture);
    EXPECT_EQ(dir.read("$CON1"), "");
  }
}
