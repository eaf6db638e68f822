#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontMetrics>
#include <QImageWriter>
#include <QPainter>
#include <random>

#include "platform/raster/GlyphTable.h"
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

// Pictures are written as BMP without Qt's writer: the bytes must be its
// bytes, padding and resolution included, for every row width modulo 4.
TEST_F(RasterSurfaceTest, BmpBytesAreQtsOwn) {
  std::mt19937 random(7);
  struct Size {
    int w, h, dpm;
  };
  for (const Size size : {Size{1, 1, 3780}, Size{2, 3, 3780}, Size{3, 2, 2835}, Size{5, 4, 3780},
                          Size{400, 400, 3780}, Size{401, 7, 11811}}) {
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
      QImage image(size.w, size.h, format);
      for (int y = 0; y < size.h; ++y)
        for (int x = 0; x < size.w; ++x) image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFF));
      image.setDotsPerMeterX(size.dpm);
      image.setDotsPerMeterY(size.dpm + 1);
      QByteArray expected;
      QBuffer buffer(&expected);
      buffer.open(QIODevice::WriteOnly);
      ASSERT_TRUE(QImageWriter(&buffer, "BMP").write(image));
      const std::optional<std::string> ours = EncodeBmp(image);
      ASSERT_TRUE(ours.has_value());
      EXPECT_EQ(*ours, std::string(expected.constData(), static_cast<std::size_t>(expected.size())))
          << size.w << "x" << size.h << " format " << format;
    }
  }
  EXPECT_FALSE(EncodeBmp(QImage(4, 4, QImage::Format_Indexed8)).has_value());
}

// Numbers are set glyph by glyph into the picture, without a layout: the
// pixels and widths must be the layout's, on any background, in and out of a
// box, cut at the picture's edges; other texts are laid out as before.
TEST_F(RasterSurfaceTest, NumbersSetGlyphByGlyphAreTheLaidOutText) {
  const std::vector<std::string> texts = {"650.00", "  -12.5", "1e+300", "0.125", "-",
                                          "9 8 7",  "E-05",    "3.14",   "x=1.5"};
  for (const char* face : {"Arial", "Roman", "Courier", "Times"}) {
    for (int points : {6, 8, 10, 12, 16}) {
      const FontSpec font{face, points};
      for (const auto& text : texts) {
        for (const bool boxed : {false, true}) {
          // At the left edge too, where the picture cuts the glyphs.
          for (const int x : {20, -3}) {
            RasterSurface surface(80, 50);
            for (int y = 0; y < 50; ++y)
              for (int i = 0; i < 80; ++i) surface.setPixel(i, y, RGB(i * 3, y * 5, 7));
            const Colour green = RGB(0, 128, 0), white = RGB(255, 255, 255);
            surface.drawText(x, 15, text, font, green, boxed ? &white : nullptr);

            QImage expected(80, 50, QImage::Format_RGB32);
            for (int y = 0; y < 50; ++y)
              for (int i = 0; i < 80; ++i) expected.setPixel(i, y, qRgb(i * 3, y * 5, 7));
            QPainter p(&expected);
            const QFont f = rasterFont(font);
            const QFontMetrics fm(f, &expected);
            const QString q = QString::fromStdString(text);
            EXPECT_EQ(surface.textWidth(text, font), fm.horizontalAdvance(q))
                << face << " " << points << " '" << text << "'";
            if (boxed) p.fillRect(x, 15, fm.horizontalAdvance(q), fm.height(), Qt::white);
            p.setFont(f);
            p.setPen(QColor(0, 128, 0));
            p.drawText(QPoint(x, 15 + fm.ascent()), q);
            p.end();
            EXPECT_TRUE(surface.image() == expected)
                << face << " " << points << " '" << text << "' boxed " << boxed << " at " << x;
          }
        }
      }
    }
  }
  // The graphs' labels are written in Arial: there the glyphs must be usable,
  // or every time label is laid out again.
  RasterSurface surface(10, 10);
  EXPECT_TRUE(surface.numberGlyphs({"Arial", 8}).usable);
}

// The glyph table made with the program: for every face and size it holds,
// its metrics are the font's, and every character and every pair of
// characters it holds, set from it, is the layout's pixels and width. A pair
// it does not hold is laid out by Qt, and comes out as the layout too.
TEST_F(RasterSurfaceTest, TheGlyphTableIsQtsOwnLayout) {
  // The graphs' labels are written in Arial: the table must hold it here,
  // or every label starts Qt's fonts in a batch run.
  ASSERT_NE(GlyphTableFontOf({"Arial", 8}), nullptr);
  for (int i = 0; i < GlyphTableFontCount; ++i) {
    const GlyphTableFont& t = GlyphTableFonts[i];
    const FontSpec font{t.face, t.points};
    ASSERT_EQ(GlyphTableFontOf(font), &t);
    SCOPED_TRACE(std::string(t.face) + " " + std::to_string(t.points));
    const int pad = 2 * t.height + 4, w = 4 * pad, h = 2 * pad;
    RasterSurface surface(w, h);
    QImage expected(w, h, QImage::Format_RGB32);
    const QFont f = rasterFont(font);
    const QFontMetrics fm(f, &expected);
    EXPECT_EQ(t.ascent, fm.ascent());
    EXPECT_EQ(t.descent, fm.descent());
    EXPECT_EQ(t.height, fm.height());
    int held = 0, pairs = 0;
    const auto check = [&](const std::string& text) {
      const QString q = QString::fromStdString(text);
      EXPECT_EQ(surface.textWidth(text, font), fm.horizontalAdvance(q)) << '"' << text << '"';
      surface.fillRect(0, 0, w, h, RGB(0, 0, 0));
      surface.drawText(pad, pad, text, font, RGB(255, 255, 255), nullptr);
      expected.fill(Qt::black);
      QPainter p(&expected);
      p.setFont(f);
      p.setPen(Qt::white);
      p.drawText(QPoint(pad, pad + fm.ascent()), q);
      p.end();
      EXPECT_TRUE(surface.image() == expected) << '"' << text << '"';
    };
    for (int a = 32; a < 127; ++a) {
      if (!t.holds(static_cast<unsigned char>(a))) continue;
      ++held;
      check(std::string(1, static_cast<char>(a)));
      for (int b = 32; b < 127; ++b) {
        if (!t.holds(static_cast<unsigned char>(b))) continue;
        pairs += t.holdsPair(static_cast<unsigned char>(a), static_cast<unsigned char>(b));
        check({static_cast<char>(a), static_cast<char>(b)});
      }
    }
    // The letters and digits at least, and nearly every pair of them.
    EXPECT_GE(held, 62);
    EXPECT_GE(pairs, held * held * 9 / 10);
  }
}

// PNG pictures are compressed by the program: any reader must get every
// pixel back, and the resolution.
TEST_F(RasterSurfaceTest, PngPicturesReadBackPixelForPixel) {
  std::mt19937 random(11);
  for (const QSize size : {QSize(1, 1), QSize(3, 2), QSize(400, 400), QSize(401, 7)}) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        image.setPixel(x, y, 0xFF000000u | (x % 5 == 0 ? random() & 0xFFFFFF : 0x123456));
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(2835);
    const std::optional<std::string> png = EncodePng(image);
    ASSERT_TRUE(png.has_value());
    QImage back;
    ASSERT_TRUE(back.loadFromData(reinterpret_cast<const uchar*>(png->data()),
                                  static_cast<int>(png->size()), "PNG"))
        << size.width() << "x" << size.height();
    EXPECT_TRUE(back.convertToFormat(QImage::Format_RGB32) == image)
        << size.width() << "x" << size.height();
    EXPECT_EQ(back.dotsPerMeterX(), 3780);
    EXPECT_EQ(back.dotsPerMeterY(), 2835);
  }
}

}  // namespace
