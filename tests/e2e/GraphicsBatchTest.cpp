#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "e2e/ProgramRun.h"

using namespace tarven::e2e;

namespace {

std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Pixels of a 24-bit bitmap with exactly the colour r, g, b.
int CountColour(const std::string& bmp, int r, int g, int b) {
  const std::uint32_t offset = Le(bmp, 10, 4), width = Le(bmp, 18, 4), height = Le(bmp, 22, 4);
  const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
  int n = 0;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = offset + y * stride + x * 3;
      if (at + 2 >= bmp.size()) return n;
      n += static_cast<unsigned char>(bmp[at]) == b &&
           static_cast<unsigned char>(bmp[at + 1]) == g &&
           static_cast<unsigned char>(bmp[at + 2]) == r;
    }
  return n;
}

TEST(GraphicsBatch, BatchRunWritesBothGraphsAsBitmapsAndPngs) {
  ProgramDir dir;
  RunResult r = dir.run({"--batch", "out"}, "", false);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* n : {"1", "2"}) {
    const std::string bmp = dir.read(std::string("out/graph-") + n + ".bmp");
    const std::string png = dir.read(std::string("out/graph-") + n + ".png");
    ASSERT_GT(bmp.size(), 54u) << n;
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(Le(bmp, 28, 2), 24u) << "24-bit colour";
    // The client area of a 400 x 400 window.
    EXPECT_EQ(Le(bmp, 18, 4), 392u);
    EXPECT_EQ(Le(bmp, 22, 4), 356u);
    ASSERT_GT(png.size(), 8u) << n;
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // White background, the FOXES curve in red on both graphs.
    EXPECT_GT(CountColour(bmp, 255, 255, 255), 392 * 356 / 2) << n;
    EXPECT_GT(CountColour(bmp, 255, 0, 0), 200) << n;
  }
  // The RABBITS curve is green on the time plot.
  EXPECT_GT(CountColour(dir.read("out/graph-2.bmp"), 0, 128, 0), 200);
}

// A batch run sets its texts from the glyph table made with the program and
// never starts Qt's platform plugin; where the user has fonts of their own
// the table may not stand for the fonts, and Qt lays the texts out. Both
// runs' pictures are the same, byte for byte.
TEST(GraphicsBatch, TextsFromTheGlyphTableAreQtsOwnLayout) {
  std::string pictures[2][3];
  for (const bool ownFonts : {false, true}) {
    ProgramDir dir;
    if (ownFonts) std::filesystem::create_directory(dir.file("home/.fonts"));
    // The dynamic linker names every library the program loads.
    RunResult r =
        dir.run({"LD_DEBUG=files", PREDPREY_EXE, "--batch", "out"}, "", false, "/usr/bin/env");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("libqoffscreen") != std::string::npos, ownFonts);
    int k = 0;
    for (const char* file : {"graph-1.bmp", "graph-2.bmp", "graph-2.svg"})
      pictures[ownFonts][k++] = dir.read(std::string("out/") + file);
  }
  for (int k = 0; k < 3; ++k) {
    EXPECT_GT(pictures[0][k].size(), 1000u) << k;
    EXPECT_TRUE(pictures[0][k] == pictures[1][k]) << k;
  }
}

TEST(GraphicsBatch, AFolderThatCannotBeMadeIsAnInputOutputError) {
  ProgramDir dir;
  dir.write("blocker", "a file where the folder should be");
  RunResult r = dir.run({"--batch", "blocker/out"}, "", false);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("blocker/out"), std::string::npos) << r.err;
}

TEST(GraphicsScripted, ExposeAndSaveDeedsAfterTheRun) {
  ProgramDir dir;
  // Run to the end and past the report; back at the main menu the user
  // uncovers the phase plot and saves the time plot from its menu, then
  // quits (which closes the graphs, each after a Continue).
  const std::string script =
      "continue auto\nmenu 1\nok\nok\nok\nmenu 1\nmenu 2\n"
      "expose 1\nsave 2 time plot.bmp\nmenu 6\n";
  RunResult r = dir.run({"--headless"}, script);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string bmp = dir.read("time plot.bmp");
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(Le(bmp, 18, 4), 392u);
  EXPECT_GT(CountColour(bmp, 0, 128, 0), 200);  // RABBITS
  EXPECT_GT(CountColour(bmp, 255, 0, 0), 200);  // FOXES
  int deeds = 0;
  for (const auto& line : dir.transcript()) deeds += line.rfind("deed\t", 0) == 0;
  EXPECT_EQ(deeds, 2);
}

}  // namespace
