#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>

#include "graphics/GraphicWindows.h"
#include "interaction/MessagePump.h"
#include "platform/raster/RasterSurface.h"
#include "support/TestSupport.h"

using namespace tarven;
using namespace tarven::testing;

namespace {

constexpr Colour Black = RGB(0, 0, 0);
constexpr Colour White = RGB(255, 255, 255);
constexpr Colour Blue = RGB(0, 0, 255);
constexpr Colour Red = RGB(255, 0, 0);

class GraphicWindowsTest : public RunTimeTest {
 protected:
  GraphicSurface& Surface(int n) {
    return platform_->graphicWindows().surface(GraphicWindowHandle(n));
  }
  ConsoleGeometry Place(int n) {
    return platform_->graphicWindows().geometry(GraphicWindowHandle(n));
  }
  // Columns and rows of the pixels of window n that are not `background`.
  struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
  };
  Box Drawn(int n, Colour background) {
    GraphicSurface& s = Surface(n);
    Box b;
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x)
        if (s.pixel(x, y) != background) {
          b.left = std::min(b.left, x), b.right = std::max(b.right, x);
          b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        }
    return b;
  }
  std::vector<Colour> Picture(int n) {
    GraphicSurface& s = Surface(n);
    std::vector<Colour> p;
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x) p.push_back(s.pixel(x, y));
    return p;
  }
};

TEST_F(GraphicWindowsTest, WindowsFillARowThenStartTheNextBelowTheFirst) {
  struct Case {
    int screenHeight;
    ConsoleGeometry third;
  };
  // A 1024-pixel screen holds two 400-pixel windows side by side; the third
  // goes below them when the screen is more than 800 high, else 50 pixels
  // lower.
  for (const Case& c : {Case{1024, {1, 450, 400, 400}}, Case{801, {1, 450, 400, 400}},
                        Case{800, {1, 100, 400, 400}}, Case{768, {1, 100, 400, 400}}}) {
    GraphicWindowTable = {};
    UseScript("").setScreenSize(1024, c.screenHeight);
    EXPECT_EQ(OpenGraphicWindow(400, 400, "one"), 1);
    EXPECT_EQ(OpenGraphicWindow(400, 400, "two"), 2);
    EXPECT_EQ(OpenGraphicWindow(400, 400, "three"), 3);
    const ConsoleGeometry first = Place(1), second = Place(2), third = Place(3);
    EXPECT_EQ(std::tie(first.left, first.top), std::make_tuple(1, 50));
    EXPECT_EQ(std::tie(second.left, second.top), std::make_tuple(400, 50));
    EXPECT_EQ(std::tie(third.left, third.top, third.width, third.height),
              std::tie(c.third.left, c.third.top, c.third.width, c.third.height))
        << "screen height " << c.screenHeight;
    // A small fourth one fits beside the third.
    EXPECT_EQ(OpenGraphicWindow(300, 200, "four"), 4);
    EXPECT_EQ(Place(4).left, 400);
    EXPECT_EQ(Place(4).top, c.third.top);
    EXPECT_EQ(platform_->graphicWindows().caption(GraphicWindowHandle(4)), "four");
  }
}

TEST_F(GraphicWindowsTest, TheClientAreaIsTheOuterSizeLessTheFrame) {
  OpenGraphicWindow(400, 400, "g");
  EXPECT_EQ(GraphicClientWidth(), 392);
  EXPECT_EQ(GraphicClientHeight(), 356);
  // A new window is black and stays black under a clear brush.
  ClearGraphicWindow();
  EXPECT_TRUE(Drawn(1, Black).empty());
  // Sizes beyond any screen, or smaller than the frame, still give a picture.
  OpenGraphicWindow(60000, 5, "huge");
  EXPECT_EQ(GraphicClientWidth(), 8192);
  EXPECT_EQ(GraphicClientHeight(), 1);
}

TEST_F(GraphicWindowsTest, The151stWindowIsRefusedUntilOneIsClosed) {
  for (int k = 1; k <= 150; ++k) ASSERT_EQ(OpenGraphicWindow(40, 60, "w"), k);
  SelectGraphicWindow(7);
  EXPECT_EQ(OpenGraphicWindow(40, 60, "w"), 0);
  EXPECT_EQ(GraphicWindowCount, 150);
  EXPECT_EQ(CurrentGraphicWindowNumber(), 7);
  EXPECT_EQ(Transcript().back(),
            "message-box\tError\tMaximum number of Graphic Windows exceeded\t\tok\tdefault");
  EXPECT_EQ(platform_->graphicWindows().count(), 150);

  SelectGraphicWindow(150);
  CloseGraphicWindow();
  EXPECT_EQ(CurrentGraphicWindowNumber(), 0);
  EXPECT_EQ(OpenGraphicWindow(40, 60, "w"), 150);
  CloseAllGraphicWindows();
  EXPECT_EQ(GraphicWindowCount, 0);
  EXPECT_EQ(platform_->graphicWindows().count(), 0);
}

TEST_F(GraphicWindowsTest, SelectingOutsideOneTo150KeepsTheCurrentWindow) {
  OpenGraphicWindow(100, 100, "a");
  OpenGraphicWindow(100, 100, "b");
  SelectGraphicWindow(0);
  EXPECT_EQ(CurrentGraphicWindowNumber(), 2);
  SelectGraphicWindow(151);
  EXPECT_EQ(CurrentGraphicWindowNumber(), 2);
  SelectGraphicWindow(1);
  EXPECT_EQ(CurrentGraphicWindowNumber(), 1);
  // An empty slot: no window is current, and drawing goes nowhere.
  SelectGraphicWindow(9);
  EXPECT_EQ(CurrentGraphicWindowNumber(), 0);
  SetDrawColor(White);
  DrawLine(0, 0, 50, 50);
  EXPECT_TRUE(Drawn(1, Black).empty());
  EXPECT_TRUE(Drawn(2, Black).empty());
}

TEST_F(GraphicWindowsTest, LinesMoveThePenAndTheTextPosition) {
  OpenGraphicWindow(200, 200, "g");
  SetDrawColor(White);
  DrawLine(10, 20, 30, 20);
  EXPECT_EQ(Surface(1).pixel(20, 20), White);
  GraphicWindow& w = *CurrentGraphicWindow;
  EXPECT_EQ(std::tie(w.PenX, w.PenY, w.CurrentX, w.CurrentY), std::make_tuple(30, 20, 30, 20));
  DrawLineTo(30, 60);
  EXPECT_EQ(Surface(1).pixel(30, 40), White);
  MovePen(5, 6);
  EXPECT_EQ(std::tie(w.PenX, w.PenY, w.CurrentX, w.CurrentY), std::make_tuple(5, 6, 5, 6));
  PutPixel(100, 100, Red);
  EXPECT_EQ(Surface(1).pixel(100, 100), Red);
  PutPixel(-1, 500, Red);  // outside: nothing, no error
}

TEST_F(GraphicWindowsTest, PenStylesAndWidths) {
  OpenGraphicWindow(200, 200, "g");
  SetDrawColor(White);
  SetPen(2, 1);  // dotted: one pixel on, two off
  DrawLine(10, 10, 40, 10);
  std::string dots;
  for (int x = 10; x < 22; ++x) dots += Surface(1).pixel(x, 10) == White ? '#' : '.';
  EXPECT_EQ(dots, "#..#..#..#..");
  SetPen(0, 2);  // two pixels wide, across the line
  DrawLine(50, 100, 50, 150);
  const int wide = (Surface(1).pixel(49, 120) == White) + (Surface(1).pixel(50, 120) == White) +
                   (Surface(1).pixel(51, 120) == White);
  EXPECT_EQ(wide, 2);
  SetPen(5, 1);  // invisible
  DrawLine(100, 0, 100, 199);
  EXPECT_EQ(Surface(1).pixel(100, 50), Black);
}

TEST_F(GraphicWindowsTest, AnchorsPlaceTheTextBox) {
  OpenGraphicWindow(300, 200, "g");
  // A text 9 pixels wide, centred on x = 50, starts at 46; its bottom edge on
  // y = 80 with the vertical anchor 1.
  std::string nine;
  for (const char* t : {"ab", "xy", "T1", "aa", "ee", "nn", "1i", "J1", "Ti", "ST", "TT", "s1"})
    if (TextWidthOf(t) == 9) nine = t;
  ASSERT_FALSE(nine.empty()) << "no candidate text is 9 pixels wide";
  SetWindowColor(Blue);  // the box shows where the text was written
  SetDrawColor(White);
  SetTextAnchor(1, 1);
  WriteTextAt(50, 80, nine);
  const int h = Surface(1).textHeight(nine, CurrentGraphicWindow->Font);
  auto b = Drawn(1, Black);
  EXPECT_EQ(std::tie(b.left, b.right, b.top, b.bottom), std::make_tuple(46, 54, 80 - h, 79));
  // The text position stays; the pen is at the right end of the top edge.
  EXPECT_EQ(CurrentGraphicWindow->CurrentX, 1);
  EXPECT_EQ(std::tie(CurrentGraphicWindow->PenX, CurrentGraphicWindow->PenY),
            std::make_tuple(55, 80 - h));
  // Anchor 2: the right edge on x.
  SetTextAnchor(2, 0);
  WriteTextAt(200, 100, nine);
  EXPECT_EQ(Surface(1).pixel(191, 100), Blue);
  EXPECT_EQ(Surface(1).pixel(190, 100), Black);
  EXPECT_NE(Surface(1).pixel(199, 100), Black);
  EXPECT_EQ(Surface(1).pixel(200, 100), Black);
}

TEST_F(GraphicWindowsTest, WriteTextAdvancesFromThePositionBeforeAnchoring) {
  OpenGraphicWindow(300, 200, "g");
  SetWindowColor(Blue);
  SetDrawColor(White);
  const int w1 = TextWidthOf("RABBITS "), w2 = TextWidthOf("0.0");
  MovePen(25, 40);
  WriteText("RABBITS ");
  WriteText("0.0");
  EXPECT_EQ(CurrentGraphicWindow->CurrentX, 25 + w1 + w2);
  // Left-anchored texts touch: one box from 25 to the end of the second.
  auto b = Drawn(1, Black);
  EXPECT_EQ(std::tie(b.left, b.right), std::make_tuple(25, 25 + w1 + w2 - 1));

  // Centred: each text is centred on the position the previous one reached.
  ClearGraphicWindow();  // blue now
  SetWindowColor(Red);
  SetTextAnchor(1, 0);
  MovePen(100, 100);
  WriteText("RABBITS ");
  WriteText("0.0");
  EXPECT_EQ(CurrentGraphicWindow->CurrentX, 100 + w1 + w2);
  auto c = Drawn(1, Blue);
  EXPECT_EQ(c.left, 100 - w1 / 2);
  EXPECT_EQ(c.right, 100 + w1 - w2 / 2 + w2 - 1);
  // WriteText is never turned.
  EXPECT_EQ(c.top, 100);
}

TEST_F(GraphicWindowsTest, TextsHaveABoxOnlyAfterSetWindowColor) {
  OpenGraphicWindow(300, 200, "g");
  SetDrawColor(White);
  WriteTextAt(10, 10, "  1");  // blanks: only a box would show there
  auto before = Drawn(1, Black);
  EXPECT_GT(before.left, 10);
  SetWindowColor(Blue);
  WriteTextAt(10, 50, "  1");
  EXPECT_EQ(Surface(1).pixel(10, 50), Blue);
}

TEST_F(GraphicWindowsTest, VerticalTextIsTheHorizontalTextTurnedAQuarter) {
  // The same text written flat in one window and turned in another: pixel
  // (x + i, y + j) of the flat one is pixel (x + j, y - i) of the turned one.
  OpenGraphicWindow(200, 200, "flat");
  SetDrawColor(White);
  WriteTextAt(40, 120, "  703");
  OpenGraphicWindow(200, 200, "turned");
  SetDrawColor(White);
  SetTextFont(0, 1, 1);
  WriteTextAt(40, 120, "  703");
  const int w = TextWidthOf("  703"),
            h = Surface(2).textHeight("  703", CurrentGraphicWindow->Font);
  for (int i = 0; i <= w; ++i)
    for (int j = 0; j <= h; ++j)
      ASSERT_EQ(Surface(2).pixel(40 + j, 120 - i), Surface(1).pixel(40 + i, 120 + j))
          << i << "," << j;
  // It occupies columns x to x + height and rows y - width to y.
  auto b = Drawn(2, Black);
  ASSERT_FALSE(b.empty());
  EXPECT_GE(b.left, 40);
  EXPECT_LE(b.right, 40 + h);
  EXPECT_GE(b.top, 120 - w);
  EXPECT_LE(b.bottom, 120);
  // The turned box is painted in the window's colour first, covering what
  // was there; the rest of the flat box is erased.
  SetWindowColor(Blue);
  SetDrawColor(Red);
  WriteTextAt(100, 100, "A");
  const int a = TextWidthOf("A");
  // Row 1 of the box, above the capital, turns into column 101.
  for (int i = 0; i < a; ++i) EXPECT_EQ(Surface(2).pixel(101, 100 - i), Blue) << i;
  EXPECT_EQ(Surface(2).pixel(100 + a, 101), Blue);
}

TEST_F(GraphicWindowsTest, AFontChangeKeepsCodesItDoesNotKnow) {
  OpenGraphicWindow(200, 200, "g");
  const int arial8 = TextWidthOf("Simulation");
  SetTextFont(2, 0, 4);
  EXPECT_EQ(CurrentGraphicWindow->Font.face, "Courier");
  EXPECT_EQ(CurrentGraphicWindow->Font.points, 16);
  EXPECT_GT(TextWidthOf("Simulation"), arial8);
  SetTextFont(9, 1, 9);
  EXPECT_EQ(CurrentGraphicWindow->Font.face, "Courier");
  EXPECT_EQ(CurrentGraphicWindow->Font.points, 16);
  EXPECT_TRUE(CurrentGraphicWindow->VerticalText);
  // "Arial" 8 points at 96 dpi: 11 pixels, a line 12 pixels high.
  SetTextFont(0, 0, 1);
  EXPECT_EQ(Surface(1).textHeight("T", CurrentGraphicWindow->Font), 12);
  EXPECT_EQ(TextWidthOf("T"), 7);
}

TEST_F(GraphicWindowsTest, ALabelWrittenAgainInTheBackgroundLeavesNoTrace) {
  OpenGraphicWindow(300, 200, "g");
  SetWindowColor(White);
  ClearGraphicWindow();
  SetPen(2, 1);
  SetDrawColor(RGB(128, 128, 128));
  DrawLine(0, 15, 299, 15);  // a grid line under the label
  const auto before = Picture(1);
  // With the window's box, as the time label is written and erased: inside
  // the box only the background is left (the grid line under it is covered
  // too), outside it nothing has changed.
  SetDrawColor(RGB(0, 0, 0));
  WriteTextAt(150, 10, "  123.4");
  SetDrawColor(White);
  WriteTextAt(150, 10, "  123.4");
  const int w = TextWidthOf("  123.4"), h = Surface(1).textHeight("1", CurrentGraphicWindow->Font);
  const auto after = Picture(1);
  for (int y = 0; y < Surface(1).height(); ++y)
    for (int x = 0; x < Surface(1).width(); ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * Surface(1).width() + x;
      const bool inBox = x >= 150 && x < 150 + w && y >= 10 && y < 10 + h;
      ASSERT_EQ(after[at], inBox ? White : before[at]) << x << "," << y;
    }
  // Without a box (clear brush, a fresh window), the text's own pixels go.
  OpenGraphicWindow(300, 200, "clear");
  const auto blank = Picture(2);
  SetDrawColor(Red);
  WriteTextAt(20, 20, "Graphic 12.5");
  EXPECT_NE(Picture(2), blank);
  SetDrawColor(Black);
  WriteTextAt(20, 20, "Graphic 12.5");
  EXPECT_EQ(Picture(2), blank);
}

TEST_F(GraphicWindowsTest, TheFirstPaintIsSkippedAndLaterOnesCallTheHandler) {
  OpenGraphicWindow(200, 200, "a");
  OpenGraphicWindow(200, 200, "b");
  int repaints = 0;
  GraphicWindowNumber(1)->OnRepaint = [&] {
    ++repaints;
    // A handler that draws elsewhere with other settings ...
    SelectGraphicWindow(1);
    SetTextAnchor(1, 1);
    SetPen(2, 3);
    DrawLine(0, 0, 10, 10);
  };
  // The paint that came with showing the window was the skipped one.
  EXPECT_FALSE(GraphicWindowNumber(1)->SkipFirstPaint);
  GraphicWindowNumber(1)->SkipFirstPaint = true;
  SelectGraphicWindow(2);
  SetPen(0, 1);
  MovePen(33, 44);
  platform_->graphicWindows().exposeNumber(1);
  EXPECT_EQ(repaints, 0);
  platform_->graphicWindows().exposeNumber(1);
  EXPECT_EQ(repaints, 1);
  // ... leaves the interrupted drawing's window current, with its pen and
  // its own window's settings as they were.
  EXPECT_EQ(CurrentGraphicWindowNumber(), 2);
  EXPECT_EQ(std::tie(CurrentGraphicWindow->PenX, CurrentGraphicWindow->PenStyle),
            std::make_tuple(33, std::uint8_t{0}));
  EXPECT_EQ(GraphicWindowNumber(1)->HorzAlign, 0);
}

TEST_F(GraphicWindowsTest, SaveAsWritesTheWindowWhoseMenuWasUsed) {
  OpenGraphicWindow(200, 150, "first");
  SetWindowColor(Red);
  ClearGraphicWindow();
  OpenGraphicWindow(200, 150, "second");
  SetWindowColor(Blue);
  ClearGraphicWindow();
  SelectGraphicWindow(1);
  SetDrawColor(White);
  DrawLine(0, 0, 50, 50);
  SelectGraphicWindow(2);
  // Window 2 is current; the user saves window 1 from its menu, under a name
  // without the bitmap extension.
  platform_->graphicWindows().saveNumber(1, "first.pic");
  ASSERT_TRUE(std::filesystem::exists("first.pic"));
  EXPECT_EQ(ReadFile("first.pic").substr(0, 2), "BM");
  QImage saved("first.pic", "BMP");
  ASSERT_EQ(saved.width(), 192);
  ASSERT_EQ(saved.height(), 106);
  EXPECT_EQ(fromQRgb(saved.pixel(100, 5)), Red);
  EXPECT_EQ(fromQRgb(saved.pixel(25, 25)), White);
}

TEST_F(GraphicWindowsTest, SavingAWindowThatIsNotOpenIsAScriptError) {
  // The deed waits through the drawing, and comes between two events with
  // one window open.
  UseScript("save 2 none.bmp\n");
  OpenGraphicWindow(200, 150, "only");
  EXPECT_TRUE(ThrowsWith<ScriptError>([] { Pump(PumpPoint::Clock); },
                                      "save 2: there is no graphic window"));
  EXPECT_FALSE(std::filesystem::exists("none.bmp"));
}

}  // namespace
