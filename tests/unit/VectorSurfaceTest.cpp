#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/raster/VectorSurface.h"
#include "support/TestSupport.h"

using namespace tarven;

namespace {

class VectorSurfaceTest : public tarven::testing::RunTimeTest {};

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// What the drawing writes for each primitive, at the raster's geometry.
TEST_F(VectorSurfaceTest, EachPrimitiveIsWrittenWhereTheRasterDrawsIt) {
  VectorSurface v(40, 30);
  v.fillRect(0, 0, 40, 30, RGB(255, 255, 255));
  v.drawLine(2, 3, 12, 3, RGB(255, 0, 0), 0, 1);
  v.drawLine(2, 5, 12, 5, RGB(0, 0, 0), 2, 2);
  v.drawLine(7, 7, 7, 7, RGB(0, 128, 0), 0, 3);
  // A turned text is written pixel by pixel: a row of one colour is one
  // rectangle.
  for (int x = 20; x < 25; ++x) v.setPixel(x, 9, RGB(0, 0, 255));
  const Colour white = RGB(255, 255, 255);
  v.drawText(1, 12, "a<b&c", FontSpec{"Arial", 8}, RGB(0, 0, 0), &white, 30, 12, 10);
  const std::string svg = v.svg();
  EXPECT_EQ(Count(svg, "<rect x=\"0\" y=\"0\" width=\"40\" height=\"30\" fill=\"#ffffff\"/>"), 1u)
      << "the black of a new picture was covered and dropped:\n"
      << svg;
  EXPECT_EQ(Count(svg, "<rect "), 4u) << svg;
  EXPECT_NE(svg.find("<line x1=\"2.5\" y1=\"3.5\" x2=\"12.5\" y2=\"3.5\" stroke=\"#ff0000\" "
                     "stroke-width=\"1\" stroke-linecap=\"square\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<line x1=\"2\" y1=\"5\" x2=\"12\" y2=\"5\" stroke=\"#000000\" "
                     "stroke-width=\"2\" stroke-linecap=\"butt\" stroke-dasharray=\"2 4\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<rect x=\"6\" y=\"6\" width=\"3\" height=\"3\" fill=\"#008000\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<rect x=\"20\" y=\"9\" width=\"5\" height=\"1\" fill=\"#0000ff\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<rect x=\"1\" y=\"12\" width=\"30\" height=\"12\" fill=\"#ffffff\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find(">a&lt;b&amp;c</text>"), std::string::npos) << svg;
}

// Coordinates and colours are written without the C library's formatting:
// the text must be what "%g" and "#%02x%02x%02x" wrote, on both sides of
// where "%g" turns to exponents and around zero, for whole and half pixels.
TEST_F(VectorSurfaceTest, CoordinatesAndColoursAreWrittenAsPrintfWroteThem) {
  const int values[] = {-1234567, -123456, -100000, -99999, -12345, -2,     -1,     0,
                        1,        9,       99999,   100000, 123456, 999999, 1000000};
  const Colour colours[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(1, 0xAB, 0x10)};
  for (const int v : values) {
    for (const int width : {1, 2}) {  // odd widths are drawn through pixel centres
      const Colour colour = colours[static_cast<std::size_t>(v & 0xFFFF) % 3];
      VectorSurface s(10, 10);
      s.drawLine(v, 1, 2, v, colour, 0, width);
      char expected[160];
      const double off = width == 1 ? 0.5 : 0.0;
      std::snprintf(expected, sizeof expected,
                    "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"#%02x%02x%02x\"",
                    v + off, 1 + off, 2 + off, v + off, colour & 0xFF, (colour >> 8) & 0xFF,
                    (colour >> 16) & 0xFF);
      EXPECT_NE(s.svg().find(expected), std::string::npos) << expected << "\n" << s.svg();
    }
  }
}

// A long run draws over the same pixels: past ExactPrimitives the drawing
// keeps a repeated line once, and a full fill starts it afresh.
TEST_F(VectorSurfaceTest, RepeatedLinesOfALongRunAreKeptOnce) {
  VectorSurface v(100, 100);
  const std::size_t n = VectorSurface::ExactPrimitives;
  for (std::size_t i = 0; i < n + 50000; ++i) {
    const int k = static_cast<int>(i % 100);
    v.drawLine(k, 10, k + 1, 11, RGB(255, 0, 0), 0, 1);
  }
  // Below the bound every line is kept as drawn.
  EXPECT_EQ(v.size(), n);
  v.drawLine(1, 2, 3, 4, RGB(0, 0, 255), 0, 1);
  v.drawLine(1, 2, 3, 4, RGB(0, 0, 255), 0, 2);  // another pen: another line
  EXPECT_EQ(v.size(), n + 2);
  v.fillRect(0, 0, 100, 100, RGB(255, 255, 255));
  EXPECT_EQ(v.size(), 1u);
  // Afresh: a line kept before the fill is kept again once past the bound.
  for (std::size_t i = 1; i < n; ++i) v.drawLine(0, 0, 1, 1, RGB(0, 255, 0), 0, 1);
  v.drawLine(1, 2, 3, 4, RGB(0, 0, 255), 0, 2);
  v.drawLine(1, 2, 3, 4, RGB(0, 0, 255), 0, 2);
  EXPECT_EQ(v.size(), n + 1);
}

// Past the bound, curves that take turns draw the same few lines again: each
// is kept once however it is asked for (pen style 6 is style 0, a width below
// 1 is 1, the colour's top byte is no part of it), and a line that differs
// from one of them in anything else is a line of its own.
TEST_F(VectorSurfaceTest, LinesDrawnInTurnsAreKeptOnceEach) {
  VectorSurface v(100, 100);
  for (std::size_t i = 0; i < VectorSurface::ExactPrimitives; ++i)
    v.drawLine(static_cast<int>(i % 100), 10, 0, 0, RGB(255, 0, 0), 0, 1);
  const std::size_t kept = v.size();
  for (int turn = 0; turn < 4; ++turn) {
    v.drawLine(5, 6, 7, 8, RGB(0, 0, 255), 0, 1);
    v.drawLine(5, 6, 7, 8, RGB(0, 255, 0), 0, 1);
    v.drawLine(5, 6, 7, 8, RGB(0, 0, 255) | 0xFF000000u, 6, 0);
  }
  EXPECT_EQ(v.size(), kept + 2);
  struct Other {
    int x1, y1, x2, y2;
    Colour colour;
    int style, width;
  };
  for (const Other& o :
       {Other{5, 6, 7, 9, RGB(0, 0, 255), 0, 1}, Other{6, 6, 7, 8, RGB(0, 0, 255), 0, 1},
        Other{5, 6, 7, 8, RGB(0, 0, 254), 0, 1}, Other{5, 6, 7, 8, RGB(0, 0, 255), 1, 1},
        Other{5, 6, 7, 8, RGB(0, 0, 255), 0, 2}}) {
    const std::size_t before = v.size();
    v.drawLine(5, 6, 7, 8, RGB(0, 0, 255), 0, 1);
    v.drawLine(o.x1, o.y1, o.x2, o.y2, o.colour, o.style, o.width);
    EXPECT_EQ(v.size(), before + 1) << o.x1 << " " << o.y1 << " " << o.x2 << " " << o.y2 << " "
                                    << o.colour << " " << o.style << " " << o.width;
  }
}

}  // namespace
