#include "platform/raster/RasterFont.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tarven {

namespace {

// Families a face name of the run time is drawn with, best first. "Arial"
// and "Times" have metric-compatible stand-ins; "Roman" gets a plain serif.
QStringList familiesFor(const std::string& face) {
  if (face == "Arial") return {"Arial", "Liberation Sans", "DejaVu Sans"};
  if (face == "Times") return {"Times New Roman", "Liberation Serif", "DejaVu Serif"};
  if (face == "Courier") return {"Courier New", "Liberation Mono", "DejaVu Sans Mono"};
  if (face == "Roman") return {"DejaVu Serif", "Liberation Serif"};
  return {QString::fromStdString(face), "Liberation Sans"};
}

}  // namespace

QFont rasterFont(const FontSpec& wanted) {
  QFont f;
  f.setFamilies(familiesFor(wanted.face));
  // Points at 96 dots per inch, rounded as the window system rounds them:
  // 6, 8, 10, 12, 16 pt give 8, 11, 13, 16, 21 pixels.
  const int points = wanted.points > 0 ? wanted.points : 8;
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
  f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  // Widths add up letter by letter, as texts written one after the other do.
  f.setKerning(false);
  return f;
}

QImage laidOut(const QFont& f, const QString& text, QSize size, int x, int baseline) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QPoint(x, baseline), text);
  return image;
}

}  // namespace tarven
