#include "platform/raster/ScaledSurface.h"

#include <QFont>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/raster/OffscreenGui.h"
#include "platform/raster/RasterSurface.h"

namespace tarven {

ScaledSurface::ScaledSurface(int width, int height, double scale)
    : scale_(scale > 0 ? scale : 1.0), width_(std::max(1, width)), height_(std::max(1, height)) {
  image_ = QImage(std::max(1, at(width_)), std::max(1, at(height_)), QImage::Format_RGB32);
  if (image_.isNull()) throw std::bad_alloc();
  // 96 dots per inch, as the raster picture's fonts are measured.
  image_.setDotsPerMeterX(3780);
  image_.setDotsPerMeterY(3780);
  image_.fill(Qt::black);
}

ScaledSurface::~ScaledSurface() {
  if (painter_) painter_->end();
}

const QImage& ScaledSurface::image() const { return image_; }

int ScaledSurface::at(int v) const { return static_cast<int>(std::lround(v * scale_)); }

QPainter& ScaledSurface::painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, false);
    painter_->setBrush(Qt::NoBrush);
  }
  return *painter_;
}

void ScaledSurface::fillScreen(int x0, int y0, int x1, int y1, Colour colour) {
  x0 = std::max(0, x0);
  y0 = std::max(0, y0);
  x1 = std::min(image_.width(), x1);
  y1 = std::min(image_.height(), y1);
  if (x1 <= x0 || y1 <= y0) return;
  painter().fillRect(QRect(x0, y0, x1 - x0, y1 - y0), toQColor(colour));
}

void ScaledSurface::fillRect(int x, int y, int w, int h, Colour colour) {
  if (w <= 0 || h <= 0) return;
  fillScreen(at(x), at(y), at(x + w), at(y + h), colour);
}

void ScaledSurface::setPixel(int x, int y, Colour colour) {
  if (turning_) return;
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  fillRect(x, y, 1, 1, colour);
}

void ScaledSurface::drawLine(int x1, int y1, int x2, int y2, Colour colour, int style, int width) {
  if (style == 5) return;  // the invisible pen
  width = std::max(1, width);
  if (x1 == x2 && y1 == y2) {
    // A dot: the pen's square, as the raster sets it.
    const int half = width / 2;
    fillRect(x1 - half, y1 - half, width, width, colour);
    return;
  }
  // Pixel x covers x .. x + 1: a line of odd width runs through the pixels'
  // centres. A thin solid line covers its end pixels (square ends); other
  // lines end flat, as on the raster.
  const bool thin = width == 1 && (style == 0 || style == 6);
  const double off = width % 2 ? 0.5 : 0.0;
  QPen pen(toQColor(colour));
  pen.setWidthF(width * scale_);
  pen.setStyle(PenStyleOf(style));
  pen.setCapStyle(thin ? Qt::SquareCap : Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  QPainter& p = painter();
  p.setPen(pen);
  p.drawLine(QPointF((x1 + off) * scale_, (y1 + off) * scale_),
             QPointF((x2 + off) * scale_, (y2 + off) * scale_));
}

void ScaledSurface::drawText(int x, int y, const std::string& utf8, const FontSpec& font,
                             Colour colour, const Colour* box, int boxWidth, int boxHeight,
                             int ascent) {
  if (box) fillRect(x, y, boxWidth, boxHeight, *box);
  if (utf8.empty()) return;
  // Written again in its box's colour, a text only erases: the box did.
  if (box && (colour & 0xFFFFFF) == (*box & 0xFFFFFF)) return;
  EnsureFontsCanBeDrawn();
  QFont f = rasterFont(font);
  // The raster font's pixels, set at the screen's: 11 pixels at 1.5 are a
  // font of 16.5, hinted at that size.
  f.setPointSizeF(f.pixelSize() * scale_ * 72.0 / 96.0);
  QPainter& p = painter();
  p.setFont(f);
  p.setPen(toQColor(colour));
  p.drawText(QPoint(at(x), at(y + ascent)), QString::fromStdString(utf8));
}

void ScaledSurface::beginTurn(int x, int y, int cols, int rows, Colour ground) {
  turning_ = true;
  if (painter_) painter_->end();  // the pixels are read and written directly
  painter_.reset();
  const int x0 = at(x), y0 = at(y);
  const int w = at(x + cols) - x0, h = at(y + rows) - y0;
  if (w <= 0 || h <= 0) return;
  const auto inside = [this](int px, int py) {
    return px >= 0 && py >= 0 && px < image_.width() && py < image_.height();
  };
  // Read the box, then ground it, then set each read pixel (x0 + i, y0 + j)
  // at (x0 + j, base - i): the box's top row lands on the picture row y's
  // last screen row, as the raster's pixel (x + i, y) lands on row y - i.
  std::vector<QRgb> read(static_cast<std::size_t>(w) * h);
  std::vector<bool> was(read.size());
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const std::size_t k = static_cast<std::size_t>(j) * w + i;
      was[k] = inside(x0 + i, y0 + j);
      if (was[k]) read[k] = reinterpret_cast<const QRgb*>(image_.constScanLine(y0 + j))[x0 + i];
    }
  const QRgb g = toQColor(ground).rgb();
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (inside(x0 + i, y0 + j)) reinterpret_cast<QRgb*>(image_.scanLine(y0 + j))[x0 + i] = g;
  const int base = at(y + 1) - 1;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const std::size_t k = static_cast<std::size_t>(j) * w + i;
      if (was[k] && inside(x0 + j, base - i))
        reinterpret_cast<QRgb*>(image_.scanLine(base - i))[x0 + j] = read[k];
    }
}

}  // namespace tarven
