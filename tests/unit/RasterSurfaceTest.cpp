#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>

#include "platform/raster/RasterSurface.h"
#include "support/TestSupport.h"

using namespace tarven;

namespace {

class RasterSurfaceTest : public tarven::testing::RunTimeTest {};

// A text written in its box's colour may be left out when its glyphs stay in
// the box; the picture must be exactly what laying the text out gives, for
// every printable character of every face.
TEST_F(RasterSurfaceTest, TextInItsBoxColourLeavesExactlyTheBox) {
  std::vector<std::string> texts = {"  650.0", "-12.5e3", "RABBITS", "jfy,Wg|", "Ä ‚"};
  for (char c = 32; c < 127; ++c) texts.push_back(std::string(1, c));
  for (const char* face : {"Arial", "Roman", "Courier", "Times"}) {
    for (int points : {6, 8, 16}) {
      for (const auto& text : texts) {
        RasterSurface surface(80, 50);
        const FontSpec font{face, points};
        const Colour white = RGB(255, 255, 255);
        // Something under the text that a stray glyph pixel would cover.
        for (int y = 0; y < 50; ++y)
          for (int x = 0; x < 80; ++x) surface.setPixel(x, y, RGB(x * 3, y * 5, 7));
        surface.drawText(20, 15, text, font, white, &white);

        QImage expected(80, 50, QImage::Format_RGB32);
        for (int y = 0; y < 50; ++y)
          for (int x = 0; x < 80; ++x) expected.setPixel(x, y, qRgb(x * 3, y * 5, 7));
        QPainter p(&expected);
        const QFont f = rasterFont(font);
        const QFontMetrics fm(f, &expected);
        const QString q = QString::fromStdString(text);
        p.fillRect(20, 15, fm.horizontalAdvance(q), fm.height(), Qt::white);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QPoint(20, 15 + fm.ascent()), q);
        p.end();
        int differing = 0;
        for (int y = 0; y < 50; ++y)
          for (int x = 0; x < 80; ++x)
            if (fromQRgb(expected.pixel(x, y)) != surface.pixel(x, y)) ++differing;
        EXPECT_EQ(differing, 0) << face << " " << points << " \"" << text << '"';
      }
    }
  }
}

}  // namespace
