#include "platform/raster/RasterSurface.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/FileIO.h"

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

Qt::PenStyle penStyle(int style) {
  switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;  // 0, 6 (inside a frame) and anything else
  }
}

}  // namespace

QColor toQColor(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

Colour fromQRgb(QRgb rgb) { return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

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

RasterSurface::RasterSurface(int width, int height)
    : image_(std::max(1, width), std::max(1, height), QImage::Format_RGB32) {
  image_.fill(Qt::black);
  bits_ = image_.bits();
  stride_ = image_.bytesPerLine();
}

RasterSurface::~RasterSurface() { finishPainting(); }

QPainter& RasterSurface::painter() {
  // One painter for the surface's whole life (beginning one costs more than
  // most drawing); the raster engine draws straight into the picture's
  // memory, where the pixel operations read and write too.
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    // Beginning detaches a picture someone still shares; draw where the
    // painter draws.
    bits_ = image_.bits();
    stride_ = image_.bytesPerLine();
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, false);
    painter_->setBrush(Qt::NoBrush);
    pen_.reset();
    fontOnPainter_ = false;
  }
  return *painter_;
}

void RasterSurface::finishPainting() const {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
}

const QFont& RasterSurface::font(const FontSpec& wanted) const {
  if (!fontSpec_ || fontSpec_->face != wanted.face || fontSpec_->points != wanted.points) {
    fontSpec_ = wanted;
    font_ = rasterFont(wanted);
    metrics_ = std::make_unique<QFontMetrics>(font_, &image_);
    fontOnPainter_ = false;
  }
  return font_;
}

const QFontMetrics& RasterSurface::metrics(const FontSpec& wanted) const {
  font(wanted);
  return *metrics_;
}

void RasterSurface::drawLine(int x1, int y1, int x2, int y2, Colour colour, int style, int width) {
  const PenKey key{colour & 0xFFFFFF, style, std::max(1, width)};
  if (key.style == 5) return;  // the invisible pen
  const auto inside = [this](int x, int y) {
    return x >= 0 && y >= 0 && x < image_.width() && y < image_.height();
  };
  if ((key.style == 0 || key.style == 6) && key.width == 1 && inside(x1, y1) && inside(x2, y2)) {
    const Colour c = key.colour;
    thinLine(x1, y1, x2, y2, 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
    return;
  }
  QPainter& p = painter();
  if (!pen_ || !(*pen_ == key)) {
    QPen pen(toQColor(key.colour));
    pen.setWidth(key.width);
    pen.setStyle(penStyle(key.style));
    // Flat ends: a dotted line is real dots at any width, and a thick line
    // ends where it was asked to.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    pen_ = key;
  }
  if (x1 == x2 && y1 == y2) p.drawPoint(x1, y1);
  else p.drawLine(x1, y1, x2, y2);
}

void RasterSurface::thinLine(int x1, int y1, int x2, int y2, QRgb colour) {
  // Bresenham, both ends included.
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    row(y1)[x1] = colour;
    if (x1 == x2 && y1 == y2) return;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void RasterSurface::setPixel(int x, int y, Colour colour) {
  if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
  row(y)[x] = 0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

Colour RasterSurface::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return 0;
  return fromQRgb(row(y)[x]);
}

void RasterSurface::fillRect(int x, int y, int w, int h, Colour colour) {
  if (w <= 0 || h <= 0) return;
  painter().fillRect(x, y, w, h, toQColor(colour));
}

void RasterSurface::drawText(int x, int y, const std::string& utf8, const FontSpec& wanted,
                             Colour colour, const Colour* box) {
  const QFontMetrics& fm = metrics(wanted);
  QPainter& p = painter();
  if (box) p.fillRect(x, y, textWidth(utf8, wanted), fm.height(), toQColor(*box));
  if (utf8.empty()) return;
  // A label erased by writing it again in the background colour: when every
  // glyph lies inside the box just filled, the text would change nothing.
  if (box && (colour & 0xFFFFFF) == (*box & 0xFFFFFF)) {
    const std::string fontKey = wanted.face + '\0' + std::to_string(wanted.points);
    if (fontKey != fitsCellFont_) {
      fitsCell_.clear();
      fitsCellFont_ = fontKey;
    }
    if (staysInBox(utf8, fm)) return;
  }
  const QString text = QString::fromStdString(utf8);
  if (!fontOnPainter_) {
    p.setFont(font_);
    fontOnPainter_ = true;
  }
  p.setPen(toQColor(colour));
  pen_.reset();
  p.drawText(QPoint(x, y + fm.ascent()), text);
}

bool RasterSurface::staysInBox(const std::string& utf8, const QFontMetrics& fm) {
  const QString text = QString::fromStdString(utf8);
  for (const char32_t c : text.toUcs4()) {
    auto it = fitsCell_.find(c);
    if (it == fitsCell_.end()) {
      // The glyph's pixels relative to its pen position on the baseline,
      // against its cell: x from 0 to the advance, y from the top of the
      // line to its bottom.
      const QRect ink = fm.boundingRect(QChar(static_cast<char16_t>(c)));
      const bool fits = c <= 0xFFFF && ink.left() >= 0 &&
                        ink.right() < fm.horizontalAdvance(QChar(static_cast<char16_t>(c))) &&
                        ink.top() >= -fm.ascent() && ink.bottom() < fm.descent();
      it = fitsCell_.emplace(c, fits).first;
    }
    if (!it->second) return false;
  }
  return true;
}

int RasterSurface::textWidth(const std::string& utf8, const FontSpec& wanted) const {
  std::string key = wanted.face;
  key += '\0';
  key += std::to_string(wanted.points);
  key += '\0';
  key += utf8;
  if (auto it = widths_.find(key); it != widths_.end()) return it->second;
  if (widths_.size() >= 256) widths_.clear();
  const int w = metrics(wanted).horizontalAdvance(QString::fromStdString(utf8));
  widths_.emplace(std::move(key), w);
  return w;
}

int RasterSurface::textHeight(const std::string&, const FontSpec& wanted) const {
  return metrics(wanted).height();
}

int RasterSurface::textAscent(const FontSpec& wanted) const { return metrics(wanted).ascent(); }

bool SavePicture(const QImage& image, const std::string& path, const char* format,
                 std::string* error) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The format is given, so the name's extension does not matter.
  QImageWriter writer(&buffer, format);
  // A plot is mostly flat colour: light compression is nearly as small and
  // several times faster than the default.
  if (std::string(format) == "PNG") writer.setQuality(80);
  if (!writer.write(image)) {
    if (error) *error = writer.errorString().toStdString();
    return false;
  }
  OutputFile file;
  try {
    file.Open(path, OutputFile::Mode::Create, FileOwner::User);
    file.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    file.Close();
    return true;
  } catch (const IOError& e) {
    if (file.IsRegularFile()) std::remove(path.c_str());
    if (error) *error = e.reason();
    return false;
  }
}

bool RasterSurface::save(const std::string& path, const char* format, std::string* error) const {
  finishPainting();
  return SavePicture(image_, path, format, error);
}

bool RasterSurface::saveBmp(const std::string& path, std::string* error) const {
  return save(path, "BMP", error);
}

bool RasterSurface::savePng(const std::string& path, std::string* error) const {
  return save(path, "PNG", error);
}

}  // namespace tarven
