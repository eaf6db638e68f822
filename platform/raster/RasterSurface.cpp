#include "platform/raster/RasterSurface.h"

#include <new>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImageWriter>
#include <QPen>
#include <QString>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include <zlib.h>

#include "base/FileIO.h"
#include "platform/raster/OffscreenGui.h"

namespace tarven {

namespace {

// 96 dots an inch.
constexpr int OffscreenDotsPerMeter = 3780;

}  // namespace

Qt::PenStyle PenStyleOf(int style) {
  switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;  // 0, 6 (inside a frame) and anything else
  }
}

namespace {

// The run time's 0x00BBGGRR colour as the picture's opaque 0xFFRRGGBB pixel.
QRgb opaque(Colour c) { return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

}  // namespace

QColor toQColor(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

Colour fromQRgb(QRgb rgb) { return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

void PrepareRasterFonts() {
  QString ascii;
  for (char16_t c = 32; c < 127; ++c) ascii += QChar(c);
  QImage scratch(64, 32, QImage::Format_RGB32);
  QPainter p(&scratch);
  // The plotter writes its labels in the default face (8 points); the
  // others are there for the graphics primitives' other faces.
  for (const char* face : {"Arial", "Roman", "Courier", "Times"}) {
    const QFont f = rasterFont(FontSpec{face, 8});
    const QFontMetrics fm(f, &scratch);
    fm.horizontalAdvance(ascii);
    for (const QChar c : ascii) {
      fm.boundingRect(c);
      fm.horizontalAdvance(c);
    }
    p.setFont(f);
    p.drawText(QPoint(0, fm.ascent()), ascii);
  }
  p.end();
}

RasterSurface::RasterSurface(int width, int height)
    : image_(std::max(1, width), std::max(1, height), QImage::Format_RGB32) {
  // A picture the memory could not hold is null, and drawing on it would
  // write through a null pointer: memory has run out, as the program says.
  if (image_.isNull()) throw std::bad_alloc();
  // Without an application Qt gives a picture 100 dots an inch; the
  // offscreen platform's screen has 96, which a headless run's pictures
  // have always carried, with the application made or not.
  if (!QCoreApplication::instance()) {
    image_.setDotsPerMeterX(OffscreenDotsPerMeter);
    image_.setDotsPerMeterY(OffscreenDotsPerMeter);
  }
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

void RasterSurface::select(const FontSpec& wanted) const {
  if (!fontSpec_ || fontSpec_->face != wanted.face || fontSpec_->points != wanted.points) {
    fontSpec_ = wanted;
    tableFont_ = GlyphTableFontOf(wanted);
    metrics_.reset();
    fontOnPainter_ = false;
    currentGlyphs_ = nullptr;
  }
}

const QFont& RasterSurface::font(const FontSpec& wanted) const {
  select(wanted);
  if (!metrics_) {
    EnsureFontsCanBeDrawn();
    font_ = rasterFont(wanted);
    metrics_ = std::make_unique<QFontMetrics>(font_, &image_);
  }
  return font_;
}

const QFontMetrics& RasterSurface::metrics(const FontSpec& wanted) const {
  font(wanted);
  return *metrics_;
}

namespace {

using NumberGlyphs = RasterSurface::NumberGlyphs;

// The glyphs of `characters` side by side as `text`, starting at (x, baseline).
QImage setSideBySide(const NumberGlyphs& g, const std::string& text, QSize size, int x,
                     int baseline) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::black);
  int at64 = 0;
  for (const char c : text) {
    const int px = g.pixel(x, at64);
    for (const QPoint& d : g.pixels[static_cast<unsigned char>(c)])
      image.setPixel(px + d.x(), baseline + d.y(), 0xFFFFFFFFu);
    at64 += g.advance64[static_cast<unsigned char>(c)];
  }
  return image;
}

std::unique_ptr<NumberGlyphs> makeNumberGlyphs(const QFont& f, const QImage& device) {
  auto g = std::make_unique<NumberGlyphs>();
  g->advance64.fill(-1);
  const QFontMetrics fm(f, const_cast<QImage*>(&device));
  const QFontMetricsF fmf(f, const_cast<QImage*>(&device));
  const std::string characters = NumberGlyphs::Characters;
  // Room around a glyph for ink beyond its cell on every side.
  const int pad = 2 * fm.height() + 4;
  for (const char c : characters) {
    const QString one(QChar::fromLatin1(c));
    const qreal advance64 = fmf.horizontalAdvance(one) * 64;
    if (advance64 != std::floor(advance64) || advance64 < 0) return g;
    const QImage glyph = laidOut(f, one, QSize(2 * pad, 2 * pad), pad, pad);
    std::vector<QPoint>& pixels = g->pixels[static_cast<unsigned char>(c)];
    for (int y = 0; y < glyph.height(); ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(glyph.constScanLine(y));
      for (int x = 0; x < glyph.width(); ++x) {
        if ((row[x] & 0xFFFFFF) == 0) continue;
        if ((row[x] & 0xFFFFFF) != 0xFFFFFF) return g;  // a blended pixel
        pixels.emplace_back(x - pad, y - pad);
      }
    }
    g->advance64[static_cast<unsigned char>(c)] = static_cast<int>(advance64);
  }
  // Every ordered pair side by side, laid out as one text: the same pixels
  // and the same width as the glyphs set one after the other, or the glyphs
  // are not used for this font.
  std::string pairs;
  for (const char a : characters)
    for (const char b : characters) (pairs += a) += b;
  int width64 = 0;
  for (const char c : pairs) width64 += g->advance64[static_cast<unsigned char>(c)];
  const QString text = QString::fromLatin1(pairs.data(), static_cast<qsizetype>(pairs.size()));
  if (fm.horizontalAdvance(text) != (width64 + 32) >> 6) return g;
  const QSize size((width64 >> 6) + 2 * pad, 2 * pad);
  const QImage expected = laidOut(f, text, size, pad, pad);
  for (const bool halfUp : {true, false}) {
    g->roundHalfUp = halfUp;
    if (setSideBySide(*g, pairs, size, pad, pad) == expected) {
      g->usable = true;
      break;
    }
  }
  return g;
}

}  // namespace

const NumberGlyphs& RasterSurface::numberGlyphs(const FontSpec& wanted) const {
  font(wanted);
  if (!currentGlyphs_) {
    std::string key = wanted.face;
    key += '\0';
    key += std::to_string(wanted.points);
    key += '\0';
    key += std::to_string(image_.logicalDpiX()) + ',' + std::to_string(image_.logicalDpiY());
    auto it = numberGlyphs_.find(key);
    if (it == numberGlyphs_.end())
      it = numberGlyphs_.emplace(std::move(key), makeNumberGlyphs(font_, image_)).first;
    currentGlyphs_ = it->second.get();
  }
  return *currentGlyphs_;
}

bool RasterSurface::blitNumber(int x, int baseline, const std::string& utf8,
                               const NumberGlyphs& glyphs, Colour colour) {
  for (const char c : utf8)
    if (static_cast<unsigned char>(c) >= 128 || glyphs.advance64[static_cast<unsigned char>(c)] < 0)
      return false;
  const QRgb rgb = opaque(colour);
  const int w = image_.width(), h = image_.height();
  int at64 = 0;
  for (const char c : utf8) {
    const auto k = static_cast<unsigned char>(c);
    const int pen = glyphs.pixel(x, at64);
    for (const QPoint& d : glyphs.pixels[k]) {
      const int px = pen + d.x(), py = baseline + d.y();
      if (px >= 0 && py >= 0 && px < w && py < h) row(py)[px] = rgb;
    }
    at64 += glyphs.advance64[k];
  }
  return true;
}

namespace {

// Where a character's pixels lie relative to its pen on the baseline, per
// character of a font of the table, found once per font: a text's pixels
// then need no bounds check each, and a text erased by writing it again in
// its box's colour, all inside the box, needs no pixel written at all.
struct GlyphExtent {
  bool any = false;
  int left = 0, right = 0, top = 0, bottom = 0;  // inclusive
};
using GlyphExtents = std::array<GlyphExtent, GlyphTableFont::Count>;

const GlyphExtents& extentsOf(const GlyphTableFont& glyphs) {
  static std::vector<std::unique_ptr<GlyphExtents>> made(
      static_cast<std::size_t>(std::max(0, GlyphTableFontCount)));
  const auto i = static_cast<std::size_t>(&glyphs - GlyphTableFonts);
  std::unique_ptr<GlyphExtents>& e = made[i];
  if (!e) {
    e = std::make_unique<GlyphExtents>();
    for (int k = 0; k < GlyphTableFont::Count; ++k) {
      GlyphExtent& g = (*e)[static_cast<std::size_t>(k)];
      for (std::uint32_t at = glyphs.from[k]; at < glyphs.from[k + 1]; at += 2) {
        const int dx = glyphs.pixels[at], dy = glyphs.pixels[at + 1];
        if (!g.any) g = {true, dx, dx, dy, dy};
        g.left = std::min(g.left, dx);
        g.right = std::max(g.right, dx);
        g.top = std::min(g.top, dy);
        g.bottom = std::max(g.bottom, dy);
      }
    }
  }
  return *e;
}

}  // namespace

void RasterSurface::blitFromTable(int x, int baseline, const std::string& utf8,
                                  const GlyphTableFont& glyphs, Colour colour, const Box* erased) {
  const GlyphExtents& extents = extentsOf(glyphs);
  // The text's pixels' extent, in 64-bit arithmetic: a text far off the
  // picture is clipped, never wrapped round into it.
  long long left = LLONG_MAX, right = LLONG_MIN, top = LLONG_MAX, bottom = LLONG_MIN;
  int at64 = 0;
  for (const char c : utf8) {
    const int k = static_cast<unsigned char>(c) - GlyphTableFont::First;
    if (const GlyphExtent& g = extents[static_cast<std::size_t>(k)]; g.any) {
      const long long pen = static_cast<long long>(x) + glyphs.pixel(0, at64);
      left = std::min(left, pen + g.left);
      right = std::max(right, pen + g.right);
      top = std::min<long long>(top, g.top);
      bottom = std::max<long long>(bottom, g.bottom);
    }
    at64 += glyphs.advance64[k];
  }
  if (left > right) return;  // no character sets a pixel
  top += baseline;
  bottom += baseline;
  // Written again in the colour of the box just filled, every pixel inside
  // it: nothing would change.
  if (erased && left >= erased->x && right < static_cast<long long>(erased->x) + erased->width &&
      top >= erased->y && bottom < static_cast<long long>(erased->y) + erased->height)
    return;
  const QRgb rgb = opaque(colour);
  const int w = image_.width(), h = image_.height();
  const bool inside = left >= 0 && top >= 0 && right < w && bottom < h;
  at64 = 0;
  for (const char c : utf8) {
    const int k = static_cast<unsigned char>(c) - GlyphTableFont::First;
    const int pen = glyphs.pixel(x, at64);
    const std::int16_t* d = glyphs.pixels + glyphs.from[k];
    const std::int16_t* end = glyphs.pixels + glyphs.from[k + 1];
    if (inside) {
      for (; d != end; d += 2) row(baseline + d[1])[pen + d[0]] = rgb;
    } else {
      for (; d != end; d += 2) {
        const int px = pen + d[0], py = baseline + d[1];
        if (px >= 0 && py >= 0 && px < w && py < h) row(py)[px] = rgb;
      }
    }
    at64 += glyphs.advance64[k];
  }
}

void RasterSurface::drawLine(int x1, int y1, int x2, int y2, Colour colour, int style, int width) {
  const PenKey key{colour & 0xFFFFFF, style, std::max(1, width)};
  if (key.style == 5) return;  // the invisible pen
  const auto inside = [this](int x, int y) {
    return x >= 0 && y >= 0 && x < image_.width() && y < image_.height();
  };
  if ((key.style == 0 || key.style == 6) && key.width == 1 && inside(x1, y1) && inside(x2, y2)) {
    const Colour c = key.colour;
    thinLine(x1, y1, x2, y2, opaque(c));
    return;
  }
  QPainter& p = painter();
  if (!pen_ || !(*pen_ == key)) {
    QPen pen(toQColor(key.colour));
    pen.setWidth(key.width);
    pen.setStyle(PenStyleOf(key.style));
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
  row(y)[x] = opaque(colour);
}

Colour RasterSurface::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return 0;
  return fromQRgb(row(y)[x]);
}

void RasterSurface::fillRect(int x, int y, int w, int h, Colour colour) {
  if (w <= 0 || h <= 0) return;
  // A solid rectangle in an opaque colour, without antialiasing or a
  // transform, is its pixels clipped to the picture: set straight into
  // memory, as the painter would set them, without its dispatch (a label's
  // box is filled at every step of a run).
  const long long right = std::min<long long>(static_cast<long long>(x) + w, image_.width());
  const long long bottom = std::min<long long>(static_cast<long long>(y) + h, image_.height());
  const int left = std::max(x, 0), top = std::max(y, 0);
  if (left >= right || top >= bottom) return;
  const QRgb rgb = opaque(colour);
  // wmemset: the C library's vectorised fill of 32-bit units (a full
  // redraw fills the whole picture).
  static_assert(sizeof(wchar_t) == sizeof(QRgb));
  const auto fill = [rgb](QRgb* from, long long count) {
    std::wmemset(reinterpret_cast<wchar_t*>(from), static_cast<wchar_t>(rgb),
                 static_cast<std::size_t>(count));
  };
  if (left == 0 && right == image_.width() &&
      stride_ == right * static_cast<qsizetype>(sizeof(QRgb)))
    fill(row(top), (bottom - top) * right);
  else
    for (int py = top; py < bottom; ++py) fill(row(py) + left, right - left);
}

void RasterSurface::drawText(int x, int y, const std::string& utf8, const FontSpec& wanted,
                             Colour colour, const Colour* box) {
  // A text the table holds: its glyphs set straight into the picture, where
  // the layout would put them, without a layout.
  select(wanted);
  if (const GlyphTableFont* t = tableFont_; t && tableHolds(utf8)) {
    if (!box) {
      blitFromTable(x, y + t->ascent, utf8, *t, colour, nullptr);
      return;
    }
    const Box filled{x, y, t->width(utf8), t->height};
    fillRect(filled.x, filled.y, filled.width, filled.height, *box);
    const bool erasing = (colour & 0xFFFFFF) == (*box & 0xFFFFFF);
    blitFromTable(x, y + t->ascent, utf8, *t, colour, erasing ? &filled : nullptr);
    return;
  }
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
  // A number: its glyphs set straight into the picture, where the layout
  // would put them.
  if (const NumberGlyphs& glyphs = numberGlyphs(wanted);
      glyphs.usable && blitNumber(x, y + fm.ascent(), utf8, glyphs, colour))
    return;
  const QString text = QString::fromStdString(utf8);
  if (!fontOnPainter_) {
    p.setFont(font_);
    fontOnPainter_ = true;
  }
  p.setPen(toQColor(colour));
  pen_.reset();
  p.drawText(QPoint(x, y + fm.ascent()), text);
}

namespace {

// The next code point of UTF-8 text at `i`, which it moves past; a byte
// that starts no character reads as U+FFFD. Decoded here, without a
// QString, so that looking at a label asks for no memory.
char32_t nextCodePoint(const std::string& s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  const int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (more < 0) return 0xFFFD;
  char32_t c = b & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return c;
}

}  // namespace

bool RasterSurface::staysInBox(const std::string& utf8, const QFontMetrics& fm) {
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = nextCodePoint(utf8, i);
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

bool RasterSurface::tableHolds(const std::string& utf8) const {
  // A text is measured for its anchor and drawn: asked about a few times
  // running.
  if (heldFont_ != tableFont_ || heldText_ != utf8) {
    heldFont_ = tableFont_;
    heldText_ = utf8;
    held_ = tableFont_->holdsText(utf8);
  }
  return held_;
}

int RasterSurface::textWidth(const std::string& utf8, const FontSpec& wanted) const {
  select(wanted);
  if (tableFont_ && tableHolds(utf8)) return tableFont_->width(utf8);
  // A number's width is its glyphs' advances added up and rounded (the
  // layout's own width, as checked for the font).
  if (const NumberGlyphs& glyphs = numberGlyphs(wanted); glyphs.usable) {
    int width64 = 0;
    bool number = true;
    for (const char c : utf8) {
      const int a = static_cast<unsigned char>(c) < 128
                        ? glyphs.advance64[static_cast<unsigned char>(c)]
                        : -1;
      if (a < 0) {
        number = false;
        break;
      }
      width64 += a;
    }
    if (number) return (width64 + 32) >> 6;
  }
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
  select(wanted);
  return tableFont_ ? tableFont_->height : metrics(wanted).height();
}

namespace {

void putLE(char*& at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) *at++ = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

bool WritePieces(const std::string& path, const std::function<void(const PieceSink&)>& make,
                 std::string* error) {
  OutputFile file;
  try {
    file.Open(path, OutputFile::Mode::Replace, FileOwner::User);
    make([&file](std::string_view piece) { file.Write(piece); });
    file.Close();
    return true;
  } catch (const IOError& e) {
    if (error) *error = e.reason();
    return false;
  }
}

namespace {

bool thirtyTwoBits(const QImage& image) {
  return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
}

// The BMP file of a picture of 32 bits a pixel, a row at a time.
void bmpPieces(const QImage& image, const PieceSink& put) {
  const int w = image.width(), h = image.height();
  const std::size_t rowBytes = (static_cast<std::size_t>(w) * 24 + 31) / 32 * 4;
  const std::size_t headers = 14 + 40;
  char header[headers];
  char* at = header;
  *at++ = 'B';
  *at++ = 'M';
  putLE(at, static_cast<std::uint32_t>(headers + rowBytes * static_cast<std::size_t>(h)), 4);
  putLE(at, 0, 4);  // reserved
  putLE(at, static_cast<std::uint32_t>(headers), 4);
  putLE(at, 40, 4);  // the info header's size
  putLE(at, static_cast<std::uint32_t>(w), 4);
  putLE(at, static_cast<std::uint32_t>(h), 4);
  putLE(at, 1, 2);   // planes
  putLE(at, 24, 2);  // bits a pixel
  putLE(at, 0, 4);   // no compression
  putLE(at, static_cast<std::uint32_t>(rowBytes * static_cast<std::size_t>(h)), 4);
  putLE(at, static_cast<std::uint32_t>(image.dotsPerMeterX()), 4);
  putLE(at, static_cast<std::uint32_t>(image.dotsPerMeterY()), 4);
  putLE(at, 0, 4);  // colours used
  putLE(at, 0, 4);  // colours important
  put(std::string_view(header, headers));
  std::string line(rowBytes, '\0');  // the padding stays zero
  for (int y = h - 1; y >= 0; --y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    char* p = line.data();
    for (int x = 0; x < w; ++x) {
      *p++ = static_cast<char>(qBlue(row[x]));
      *p++ = static_cast<char>(qGreen(row[x]));
      *p++ = static_cast<char>(qRed(row[x]));
    }
    put(line);
  }
}

void putBE(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void chunk(std::string& out, const char* type, std::string_view data) {
  putBE(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t from = out.size();
  out.append(type, 4);
  out += data;
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data() + from),
                          static_cast<uInt>(out.size() - from));
  putBE(out, static_cast<std::uint32_t>(crc));
}

// The PNG file of a picture of 32 bits a pixel: its rows compressed as they
// are made (a plot compresses to a few kilobytes, its raw rows are hundreds),
// then written. False when the compression fails.
bool pngPieces(const QImage& image, const PieceSink& put) {
  const int w = image.width(), h = image.height();
  z_stream zs{};
  // The fastest level: a plot is mostly flat colour.
  if (deflateInit(&zs, Z_BEST_SPEED) != Z_OK) return false;
  std::string packed;
  char out[16384];
  const auto pump = [&zs, &packed, &out](int flush) {
    int status;
    do {
      zs.next_out = reinterpret_cast<Bytef*>(out);
      zs.avail_out = sizeof out;
      status = deflate(&zs, flush);
      if (status == Z_STREAM_ERROR) return false;
      packed.append(out, sizeof out - zs.avail_out);
    } while (zs.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    return true;
  };
  // Each row: filter 0 (none), then red, green, blue of every pixel.
  std::string line(1 + 3 * static_cast<std::size_t>(w), '\0');
  bool ok = true;
  for (int y = 0; y < h && ok; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    char* p = line.data() + 1;
    for (int x = 0; x < w; ++x) {
      *p++ = static_cast<char>(qRed(row[x]));
      *p++ = static_cast<char>(qGreen(row[x]));
      *p++ = static_cast<char>(qBlue(row[x]));
    }
    zs.next_in = reinterpret_cast<Bytef*>(line.data());
    zs.avail_in = static_cast<uInt>(line.size());
    ok = pump(Z_NO_FLUSH);
  }
  ok = ok && pump(Z_FINISH);
  deflateEnd(&zs);
  if (!ok) return false;

  std::string head("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  putBE(header, static_cast<std::uint32_t>(w));
  putBE(header, static_cast<std::uint32_t>(h));
  header += '\x08';                // bits a sample
  header += '\x02';                // RGB
  header += std::string(3, '\0');  // deflate, the one filter method, no interlace
  chunk(head, "IHDR", header);
  std::string physical;
  putBE(physical, static_cast<std::uint32_t>(image.dotsPerMeterX()));
  putBE(physical, static_cast<std::uint32_t>(image.dotsPerMeterY()));
  physical += '\x01';  // per metre
  chunk(head, "pHYs", physical);
  put(head);
  std::string data;
  data.reserve(packed.size() + 12);
  chunk(data, "IDAT", packed);
  chunk(data, "IEND", "");
  put(data);
  return true;
}

}  // namespace

std::optional<std::string> EncodeBmp(const QImage& image) {
  if (!thirtyTwoBits(image)) return std::nullopt;
  std::string out;
  bmpPieces(image, [&out](std::string_view piece) { out += piece; });
  return out;
}

std::optional<std::string> EncodePng(const QImage& image) {
  if (!thirtyTwoBits(image)) return std::nullopt;
  std::string out;
  if (!pngPieces(image, [&out](std::string_view piece) { out += piece; })) return std::nullopt;
  return out;
}

int RasterSurface::textAscent(const FontSpec& wanted) const {
  select(wanted);
  return tableFont_ ? tableFont_->ascent : metrics(wanted).ascent();
}

bool SavePicture(const QImage& image, const std::string& path, const char* format,
                 std::string* error) {
  const std::string_view f = format;
  // BMP and PNG written by the program: a BMP a row at a time into the
  // file, a PNG (a few kilobytes) whole.
  if (thirtyTwoBits(image) && f == "BMP")
    return WritePieces(
        path, [&image](const PieceSink& put) { bmpPieces(image, put); }, error);
  if (f == "PNG")
    if (const std::optional<std::string> png = EncodePng(image))
      return WriteWholeCopy(path, *png, error);
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  // The format is given, so the name's extension does not matter.
  QImageWriter writer(&buffer, format);
  // A plot is mostly flat colour: light compression is nearly as small and
  // several times faster than the default.
  if (f == "PNG") writer.setQuality(80);
  if (!writer.write(image)) {
    if (error) *error = writer.errorString().toStdString();
    return false;
  }
  return WriteWholeCopy(
      path, std::string_view(encoded.constData(), static_cast<std::size_t>(encoded.size())), error);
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
