#include "platform/raster/VectorSurface.h"

#include <QBuffer>
#include <QByteArray>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/FileIO.h"
#include "platform/raster/OffscreenGui.h"
#include "platform/raster/RasterSurface.h"

namespace tarven {

namespace {

std::string escaped(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters have no place in XML.
        if (static_cast<unsigned char>(c) < 0x20) out += ' ';
        else out += c;
    }
  }
  return out;
}

// The dash patterns of the raster surface's pen styles, in pen widths.
const char* dashes(int style) {
  switch (style) {
    case 1: return "4 2";
    case 2: return "1 2";
    case 3: return "4 2 1 2";
    case 4: return "4 2 1 2 1 2";
    default: return nullptr;
  }
}

void appendInt(std::string& out, int v) {
  char t[16];
  out.append(t, std::to_chars(t, t + sizeof t, v).ptr);
}

void appendHex(std::string& out, Colour c) {
  static constexpr char Digits[] = "0123456789abcdef";
  const char t[7] = {'#',
                     Digits[(c >> 4) & 0xF],
                     Digits[c & 0xF],
                     Digits[(c >> 12) & 0xF],
                     Digits[(c >> 8) & 0xF],
                     Digits[(c >> 20) & 0xF],
                     Digits[(c >> 16) & 0xF]};
  out.append(t, sizeof t);
}

// v, or v + 0.5, as "%g" writes it.
void appendCoordinate(std::string& out, int v, bool half) {
  // Below 100,000 "%g" writes every digit and no exponent.
  if (v > -100000 && v < 100000) {
    if (!half) {
      appendInt(out, v);
    } else if (v >= 0) {
      appendInt(out, v);
      out += ".5";
    } else {
      out += '-';
      appendInt(out, -v - 1);  // -3 + 0.5 is -2.5
      out += ".5";
    }
    return;
  }
  char t[32];
  std::snprintf(t, sizeof t, "%g", v + (half ? 0.5 : 0.0));
  out += t;
}

std::string hex(Colour c) {
  std::string out;
  appendHex(out, c);
  return out;
}

std::string fontFamilies(const std::string& face) {
  if (face == "Times") return "'Times New Roman', 'Liberation Serif', 'DejaVu Serif', serif";
  if (face == "Courier") return "'Courier New', 'Liberation Mono', 'DejaVu Sans Mono', monospace";
  if (face == "Roman") return "'DejaVu Serif', 'Liberation Serif', serif";
  return "Arial, 'Liberation Sans', 'DejaVu Sans', sans-serif";
}

int pixelSize(const FontSpec& font) {
  const int points = font.points > 0 ? font.points : 8;
  return std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0)));
}

}  // namespace

VectorSurface::VectorSurface(int width, int height) : width_(width), height_(height) {
  // A new window's picture is black.
  fillRect(0, 0, width, height, 0);
}

void VectorSurface::keepLine(int x1, int y1, int x2, int y2, Colour colour, int style, int width) {
  if (style == 5) return;  // the invisible pen
  Op op{Op::Kind::Line};
  op.style = static_cast<unsigned char>(style == 6 ? 0 : style);
  op.colour = colour & 0xFFFFFF;
  op.x1 = x1;
  op.y1 = y1;
  op.x2 = x2;
  op.y2 = y2;
  op.width = std::max(1, width);
  if (ops_.size() >= ExactPrimitives) {
    if (lines_.empty())
      for (const Op& kept : ops_)
        if (kept.kind == Op::Kind::Line) lines_.insert(keyOf(kept));
    const LineKey key = keyOf(op);
    for (std::size_t i = 0; i < recentCount_; ++i)
      if (recent_[i] == key) {
        if (lateHits_[0] != i) lateHits_ = {i, lateHits_[0]};
        return;
      }
    const bool added = lines_.insert(key).second;
    recent_[recentNext_] = key;
    recentNext_ = (recentNext_ + 1) % RecentLines;
    recentCount_ = std::min(recentCount_ + 1, RecentLines);
    if (!added) return;
  }
  ops_.push_back(op);
}

void VectorSurface::setPixel(int x, int y, Colour colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // A run of pixels along a row in one colour (a turned text is written
  // pixel by pixel) is one rectangle.
  if (!ops_.empty()) {
    Op& last = ops_.back();
    if (last.kind == Op::Kind::Rect && last.colour == (colour & 0xFFFFFF) && last.y1 == y &&
        last.y2 == 1 && last.x1 + last.x2 == x) {
      ++last.x2;
      return;
    }
  }
  fillRect(x, y, 1, 1, colour);
}

void VectorSurface::fillRect(int x, int y, int w, int h, Colour colour) {
  if (w <= 0 || h <= 0) return;
  if (x <= 0 && y <= 0 && x + w >= width_ && y + h >= height_) {
    // Nothing drawn before shows any more.
    ops_.clear();
    texts_.clear();
    lines_.clear();
    recentCount_ = recentNext_ = 0;
  }
  Op op{Op::Kind::Rect};
  op.colour = colour & 0xFFFFFF;
  op.x1 = x;
  op.y1 = y;
  op.x2 = w;
  op.y2 = h;
  ops_.push_back(op);
}

void VectorSurface::drawText(int x, int y, const std::string& utf8, const FontSpec& font,
                             Colour colour, const Colour* box, int boxWidth, int boxHeight,
                             int ascent) {
  if (box) fillRect(x, y, boxWidth, boxHeight, *box);
  if (utf8.empty()) return;
  Op op{Op::Kind::Text};
  op.colour = colour & 0xFFFFFF;
  op.x1 = x;
  op.y1 = y;
  std::uint32_t f = 0;
  while (f < fonts_.size() && !(fonts_[f].points == font.points && fonts_[f].face == font.face))
    ++f;
  if (f == fonts_.size()) fonts_.push_back(font);
  if (texts_.empty() || texts_.back().utf8 != utf8 || texts_.back().font != f ||
      texts_.back().ascent != ascent)
    texts_.push_back({utf8, f, ascent});
  op.width = static_cast<int>(texts_.size() - 1);
  ops_.push_back(op);
}

std::string VectorSurface::svg() const {
  std::string out;
  // About 70 bytes a primitive: one allocation rather than a doubling series.
  out.reserve(80 * ops_.size() + 400);
  svgPieces([&out](std::string_view piece) { out += piece; });
  return out;
}

void VectorSurface::svgPieces(const PieceSink& put) const {
  const std::string w = std::to_string(width_), h = std::to_string(height_);
  put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
      w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
      "\" shape-rendering=\"crispEdges\" text-rendering=\"optimizeLegibility\">\n");
  // The elements go out some kilobytes at a time.
  std::string out;
  out.reserve(8192 + 1024);
  for (const Op& op : ops_) {
    if (out.size() >= 8192) {
      put(out);
      out.clear();
    }
    switch (op.kind) {
      case Op::Kind::Rect:
        // The most common element by far (a turned text is rows of them):
        // put straight into the text, without the temporaries of the others.
        out += "<rect x=\"";
        appendInt(out, op.x1);
        out += "\" y=\"";
        appendInt(out, op.y1);
        out += "\" width=\"";
        appendInt(out, op.x2);
        out += "\" height=\"";
        appendInt(out, op.y2);
        out += "\" fill=\"";
        appendHex(out, op.colour);
        out += "\"/>\n";
        break;
      case Op::Kind::Line: {
        // Pixel x covers x..x+1: a line of width 1 through the pixels' centres
        // with square ends covers the pixels the raster line sets; wider
        // lines end flat, as on the raster.
        const bool thin = op.width == 1 && op.style == 0;
        const double off = op.width % 2 ? 0.5 : 0.0;
        auto coord = [off](int v) {
          std::string t;
          appendCoordinate(t, v, off != 0);
          return t;
        };
        if (op.x1 == op.x2 && op.y1 == op.y2) {
          const int half = op.width / 2;
          out += "<rect x=\"" + std::to_string(op.x1 - half) + "\" y=\"" +
                 std::to_string(op.y1 - half) + "\" width=\"" + std::to_string(op.width) +
                 "\" height=\"" + std::to_string(op.width) + "\" fill=\"" + hex(op.colour) +
                 "\"/>\n";
          break;
        }
        out += "<line x1=\"" + coord(op.x1) + "\" y1=\"" + coord(op.y1) + "\" x2=\"" +
               coord(op.x2) + "\" y2=\"" + coord(op.y2) + "\" stroke=\"" + hex(op.colour) +
               "\" stroke-width=\"" + std::to_string(op.width) + "\" stroke-linecap=\"" +
               (thin ? "square" : "butt") + "\"";
        if (const char* d = dashes(op.style)) {
          std::string scaled;
          int n = 0;
          for (const char* p = d; *p; ++p)
            if (*p >= '0' && *p <= '9')
              scaled += (n++ ? " " : "") + std::to_string((*p - '0') * op.width);
          out += " stroke-dasharray=\"" + scaled + "\"";
        }
        out += "/>\n";
        break;
      }
      case Op::Kind::Text: {
        const Text& t = texts_[static_cast<std::size_t>(op.width)];
        out += "<text x=\"" + std::to_string(op.x1) + "\" y=\"" + std::to_string(op.y1 + t.ascent) +
               "\" font-family=\"" + fontFamilies(fonts_[t.font].face) + "\" font-size=\"" +
               std::to_string(pixelSize(fonts_[t.font])) + "px\" fill=\"" + hex(op.colour) +
               "\" xml:space=\"preserve\">" + escaped(t.utf8) + "</text>\n";
        break;
      }
    }
  }
  out += "</svg>\n";
  put(out);
}

bool VectorSurface::saveSvg(const std::string& path, std::string* error) const {
  return WritePieces(
      path, [this](const PieceSink& put) { svgPieces(put); }, error);
}

bool VectorSurface::savePdf(const std::string& path, std::string* error) const {
  // The PDF writer and its texts need Qt's fonts.
  EnsureFontsCanBeDrawn();
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    // One point per pixel: the page is the picture.
    pdf.setResolution(72);
    pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(width_, height_), QPageSize::Point),
                                  QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    pdf.setCreator("predprey");
    QPainter p;
    if (!p.begin(&pdf)) {
      if (error) *error = "the PDF could not be started";
      return false;
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const Op& op : ops_) {
      switch (op.kind) {
        case Op::Kind::Rect:
          p.fillRect(QRectF(op.x1, op.y1, op.x2, op.y2), toQColor(op.colour));
          break;
        case Op::Kind::Line: {
          if (op.x1 == op.x2 && op.y1 == op.y2) {
            const int half = op.width / 2;
            p.fillRect(QRectF(op.x1 - half, op.y1 - half, op.width, op.width), toQColor(op.colour));
            break;
          }
          const bool thin = op.width == 1 && op.style == 0;
          const double off = op.width % 2 ? 0.5 : 0.0;
          QPen pen(toQColor(op.colour));
          pen.setWidthF(op.width);
          pen.setStyle(PenStyleOf(op.style));
          pen.setCapStyle(thin ? Qt::SquareCap : Qt::FlatCap);
          p.setPen(pen);
          p.drawLine(QPointF(op.x1 + off, op.y1 + off), QPointF(op.x2 + off, op.y2 + off));
          break;
        }
        case Op::Kind::Text: {
          const Text& t = texts_[static_cast<std::size_t>(op.width)];
          QFont font = rasterFont(fonts_[t.font]);
          p.setFont(font);
          p.setPen(toQColor(op.colour));
          p.drawText(QPointF(op.x1, op.y1 + t.ascent), QString::fromStdString(t.utf8));
          break;
        }
      }
    }
    if (!p.end()) {
      if (error) *error = "the PDF could not be finished";
      return false;
    }
  }
  return WriteWholeCopy(path,
                        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                        error);
}

}  // namespace tarven
