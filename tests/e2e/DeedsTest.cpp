// The scripted user's deeds at whole moments, on both platforms: a picture
// saved right after a warning's OK is the whole closing picture, never one
// caught halfway through its redraw; the status window closed while a popup
// menu waits ends the program as a person's close does.

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "e2e/ProgramRun.h"

using namespace tarven::e2e;

namespace {

struct Platform {
  const char* name;
  std::vector<std::string> args;
};

class Deeds : public ::testing::TestWithParam<Platform> {};

// Every pixel of a picture, as 0xRRGGBB.
std::vector<unsigned> Pixels(const std::string& path) {
  const QImage image = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
  std::vector<unsigned> out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) out.push_back(image.pixel(x, y) & 0xFFFFFFu);
  return out;
}

TEST_P(Deeds, ASaveRightAfterAWarningInsideTheClosingRedrawKeepsTheWholePicture) {
  // RABBITS INITIAL 100000 drives both curves out of their ranges: each
  // graph's closing redraw begins with "Graphic Scale was changed ".
  ProgramDir dir;
  RunResult batch = dir.run({"--batch", "closing"}, "ok\ninput 100000\n");
  ASSERT_EQ(batch.status, 0) << batch.err;

  std::vector<std::string> args = GetParam().args;
  args.push_back("/so");
  RunResult r = dir.run(args,
                        "ok\ninput 100000\nok\nok\n"
                        "ok\n"                       // Closing Graphics
                        "ok\nsave 2 time.bmp\nok\n"  // the warning, the save, Continue
                        "ok\nsave 1 phase.bmp\nok\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> t = dir.transcript();
  ASSERT_EQ(t.size(), 11u);
  EXPECT_EQ(t[5].rfind("message-box\tWarning\tGraphic Scale was changed ", 0), 0u);
  EXPECT_EQ(t[6], "deed\t\t\t\tat wait save 2 time.bmp\tline 7");
  EXPECT_EQ(t[7].rfind("status-ok\t", 0), 0u);
  for (const char* graph : {"1", "2"}) {
    const auto saved = Pixels(dir.file(std::string(graph) == "1" ? "phase.bmp" : "time.bmp"));
    ASSERT_FALSE(saved.empty()) << graph;
    EXPECT_EQ(saved, Pixels(dir.file(std::string("closing/graph-") + graph + ".bmp"))) << graph;
  }
}

TEST_P(Deeds, TheStatusWindowClosedWhileAPopupMenuWaitsEndsTheProgramNormally) {
  for (const char* after : {"", "menu 1\n"}) {
    ProgramDir dir;
    RunResult r = dir.run(GetParam().args, std::string("ok\nclose-status\n") + after);
    EXPECT_EQ(r.status, 0) << after << r.err;
    EXPECT_EQ(r.err.find("predprey:"), std::string::npos) << after << r.err;  // no message
    const std::vector<std::string> t = dir.transcript();
    ASSERT_EQ(t.size(), 2u) << after;
    EXPECT_EQ(t[1], "deed\t\t\t\tat wait close-status\tline 2");
  }
}

INSTANTIATE_TEST_SUITE_P(Program, Deeds,
                         ::testing::Values(Platform{"headless", {"--headless"}},
                                           Platform{"desktop", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
