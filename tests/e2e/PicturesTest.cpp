// Pictures that travel: a graph saved as PNG, SVG and PDF is the picture on
// the screen. The drawings (SVG, PDF) are checked against the bitmap of the
// same moment: every solid line of the SVG lies on pixels of its colour in
// the bitmap, and the PDF, rendered at one pixel per point, covers the same
// pixels of each curve's colour.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QXmlStreamReader>
#include <cstdlib>
#include <map>
#include <string>

#include "e2e/ProgramRun.h"

using namespace tarven::e2e;

namespace {

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
  void add(int x, int y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
    ++count;
  }
};

// Where each of the curves' colours lies in a picture.
std::map<QRgb, Box> ColourBoxes(const QImage& image) {
  std::map<QRgb, Box> boxes;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y) & 0xFFFFFF;
      if (c == 0xFF0000 || c == 0x008000) boxes[c].add(x, y);
    }
  return boxes;
}

TEST(Pictures, SaveAsWritesPngSvgAndPdfOfThePictureOnTheScreen) {
  ProgramDir dir;
  // The closing pictures, each graph in every type, at the "Continue" of
  // its closing (the time plot closes first); --batch writes its SVG too.
  RunResult r = dir.run({"--batch", "out"},
                        "ok\nok\nok\nok\n"  // Start, the three prompts
                        "ok\n"              // Closing Graphics
                        "save 2 g2.bmp\nsave 2 g2.svg\nsave 2 g2.PDF\nok\n"
                        "save 1 g1.bmp\nsave 1 g1.png\nsave 1 g1.svg\nsave 1 g1.pdf\nok\n");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string g : {"g1", "g2"}) {
    SCOPED_TRACE(g);
    const std::string pdfName = g == "g1" ? "g1.pdf" : "g2.PDF";
    QImage bmp(QString::fromStdString(dir.file(g + ".bmp").string()), "BMP");
    ASSERT_FALSE(bmp.isNull());
    ASSERT_EQ(dir.read(g + ".bmp").substr(0, 2), "BM");
    if (g == "g1") {
      QImage png(QString::fromStdString(dir.file("g1.png").string()), "PNG");
      ASSERT_FALSE(png.isNull());
      EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32),
                bmp.convertToFormat(QImage::Format_RGB32));
    }

    // The SVG: well-formed, the bitmap's size, and each solid line of one
    // pixel on pixels of its colour at both ends.
    const std::string svg = dir.read(g + ".svg");
    EXPECT_EQ(svg, dir.read(std::string("out/graph-") + g.substr(1) + ".svg"));
    QXmlStreamReader xml(QString::fromStdString(svg));
    int lines = 0, checked = 0, texts = 0;
    bool sized = false;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      const auto a = xml.attributes();
      if (xml.name() == u"svg") {
        sized =
            a.value("width").toInt() == bmp.width() && a.value("height").toInt() == bmp.height();
      } else if (xml.name() == u"line") {
        ++lines;
        if (a.value("stroke-width") != u"1" || a.hasAttribute("stroke-dasharray")) continue;
        const QRgb colour = QColor(a.value("stroke").toString()).rgb() & 0xFFFFFF;
        for (const auto& [xs, ys] : {std::pair{"x1", "y1"}, std::pair{"x2", "y2"}}) {
          const int x = static_cast<int>(a.value(xs).toDouble()),
                    y = static_cast<int>(a.value(ys).toDouble());
          if (x < 0 || y < 0 || x >= bmp.width() || y >= bmp.height()) continue;
          // A later line or label may cover an end; a curve's ends are its
          // own pixels far more often than not.
          checked += (bmp.pixel(x, y) & 0xFFFFFF) == colour;
        }
      } else if (xml.name() == u"text") {
        ++texts;
      }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(sized);
    EXPECT_GT(lines, 100);
    EXPECT_GT(checked, lines * 3 / 2) << checked << " of " << 2 * lines << " line ends";
    EXPECT_GT(texts, 5);

    // The PDF: one page of the picture's size in points, which rendered at
    // 72 dots per inch puts each curve's colour where the bitmap has it.
    const std::string pdf = dir.read(pdfName);
    ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
    const std::string render = "pdftoppm -r 72 -aa no -aaVector no -png -singlefile '" +
                               dir.file(pdfName).string() + "' '" + dir.file(g + "-pdf").string() +
                               "' 2> '" + dir.file("pdftoppm.err").string() + "'";
    ASSERT_EQ(std::system(render.c_str()), 0) << dir.read("pdftoppm.err");
    QImage page(QString::fromStdString(dir.file(g + "-pdf.png").string()), "PNG");
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), bmp.size());
    const auto want = ColourBoxes(bmp), got = ColourBoxes(page);
    ASSERT_EQ(want.size(), got.size());
    for (const auto& [colour, box] : want) {
      const Box& other = got.at(colour);
      EXPECT_LE(std::abs(other.left - box.left), 1) << std::hex << colour;
      EXPECT_LE(std::abs(other.right - box.right), 1) << std::hex << colour;
      EXPECT_LE(std::abs(other.top - box.top), 1) << std::hex << colour;
      EXPECT_LE(std::abs(other.bottom - box.bottom), 1) << std::hex << colour;
      // The drawing's lines end in square caps: a curve of many short
      // segments comes out a little fuller.
      EXPECT_NEAR(other.count, box.count, box.count / 2) << std::hex << colour;
    }
  }
}

}  // namespace
