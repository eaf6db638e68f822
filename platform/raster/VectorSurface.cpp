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
#include <cstring>
#include <iterator>

#include "base/FileIO.h"
#include "platform/raster/OffscreenGui.h"
#include "platform/raster/RasterSurface.h"

namespace tarven {

namespace {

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

const char* fontFamilies(const std::string& face) {
  if (face == "Times") return "'Times New Roman', 'Liberation Serif', 'DejaVu Serif', serif";
  if (face == "Courier") return "'Courier New', 'Liberation Mono', 'DejaVu Sans Mono', monospace";
  if (face == "Roman") return "'DejaVu Serif', 'Liberation Serif', serif";
  return "Arial, 'Liberation Sans', 'DejaVu Sans', sans-serif";
}

int pixelSize(const FontSpec& font) {
  const int points = font.points > 0 ? font.points : 8;
  return std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0)));
}

// The SVG text written straight into a fixed buffer and handed on when it
// fills: a drawing is tens of thousands of small elements, and building each
// from strings cost more than all the rest of saving it.
class SvgText {
 public:
  explicit SvgText(const PieceSink& put) : put_(put) {}
  // Room for `n` more bytes (n at most the buffer's size).
  void room(std::size_t n) {
    if (static_cast<std::size_t>(std::end(buffer_) - at_) < n) flush();
  }
  void flush() {
    if (at_ != buffer_) put_(std::string_view(buffer_, static_cast<std::size_t>(at_ - buffer_)));
    at_ = buffer_;
  }
  // The following write within the room made for them.
  template <std::size_t N>
  void literal(const char (&text)[N]) {
    std::memcpy(at_, text, N - 1);
    at_ += N - 1;
  }
  void text(std::string_view t) {
    std::memcpy(at_, t.data(), t.size());
    at_ += t.size();
  }
  void number(long long v) { at_ = std::to_chars(at_, at_ + 20, v).ptr; }
  void colour(Colour c) {
    static constexpr char Digits[] = "0123456789abcdef";
    at_[0] = '#';
    at_[1] = Digits[(c >> 4) & 0xF];
    at_[2] = Digits[c & 0xF];
    at_[3] = Digits[(c >> 12) & 0xF];
    at_[4] = Digits[(c >> 8) & 0xF];
    at_[5] = Digits[(c >> 20) & 0xF];
    at_[6] = Digits[(c >> 16) & 0xF];
    at_ += 7;
  }
  // v, or v + 0.5, as "%g" writes it.
  void coordinate(int v, bool half) {
    // Below 100,000 "%g" writes every digit and no exponent.
    if (v > -100000 && v < 100000) {
      if (!half) {
        number(v);
      } else if (v >= 0) {
        number(v);
        literal(".5");
      } else {
        *at_++ = '-';
        number(-v - 1);  // -3 + 0.5 is -2.5
        literal(".5");
      }
      return;
    }
    char t[32];
    const int n = std::snprintf(t, sizeof t, "%g", v + (half ? 0.5 : 0.0));
    text(std::string_view(t, static_cast<std::size_t>(std::clamp(n, 0, 31))));
  }
  // A filled rectangle, the most common element by far (a turned text is
  // rows of them).
  void rect(long long x, long long y, long long width, long long height, Colour fill) {
    literal("<rect x=\"");
    number(x);
    literal("\" y=\"");
    number(y);
    literal("\" width=\"");
    number(width);
    literal("\" height=\"");
    number(height);
    literal("\" fill=\"");
    colour(fill);
    literal("\"/>\n");
  }
  // A text's characters as XML character data, however long.
  void escaped(std::string_view utf8) {
    for (char c : utf8) {
      room(6);
      switch (c) {
        case '&': literal("&amp;"); break;
        case '<': literal("&lt;"); break;
        case '>': literal("&gt;"); break;
        case '"': literal("&quot;"); break;
        default:
          // Control characters have no place in XML.
          *at_++ = static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
      }
    }
  }

 private:
  const PieceSink& put_;
  char buffer_[16384];
  char* at_ = buffer_;
};

// The most an element writes besides a text's own characters.
constexpr std::size_t ElementRoom = 512;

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
  SvgText out(put);
  out.room(ElementRoom);
  out.literal(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"");
  out.number(width_);
  out.literal("\" height=\"");
  out.number(height_);
  out.literal("\" viewBox=\"0 0 ");
  out.number(width_);
  out.literal(" ");
  out.number(height_);
  out.literal("\" shape-rendering=\"crispEdges\" text-rendering=\"optimizeLegibility\">\n");
  for (const Op& op : ops_) {
    out.room(ElementRoom);
    switch (op.kind) {
      case Op::Kind::Rect: out.rect(op.x1, op.y1, op.x2, op.y2, op.colour); break;
      case Op::Kind::Line: {
        if (op.x1 == op.x2 && op.y1 == op.y2) {
          // A line of no length is its pen's square.
          const long long half = op.width / 2;
          out.rect(op.x1 - half, op.y1 - half, op.width, op.width, op.colour);
          break;
        }
        // Pixel x covers x..x+1: a line of width 1 through the pixels' centres
        // with square ends covers the pixels the raster line sets; wider
        // lines end flat, as on the raster.
        const bool thin = op.width == 1 && op.style == 0;
        const bool half = op.width % 2 != 0;
        out.literal("<line x1=\"");
        out.coordinate(op.x1, half);
        out.literal("\" y1=\"");
        out.coordinate(op.y1, half);
        out.literal("\" x2=\"");
        out.coordinate(op.x2, half);
        out.literal("\" y2=\"");
        out.coordinate(op.y2, half);
        out.literal("\" stroke=\"");
        out.colour(op.colour);
        out.literal("\" stroke-width=\"");
        out.number(op.width);
        if (thin) out.literal("\" stroke-linecap=\"square\"");
        else out.literal("\" stroke-linecap=\"butt\"");
        if (const char* d = dashes(op.style)) {
          out.literal(" stroke-dasharray=\"");
          bool first = true;
          for (const char* p = d; *p; ++p)
            if (*p >= '0' && *p <= '9') {
              if (!first) out.literal(" ");
              first = false;
              // A dash of 4 widths of a pen of 2^31 - 1 overflows an int.
              const long long length = static_cast<long long>(*p - '0') * op.width;
              out.number(length);
            }
          out.literal("\"");
        }
        out.literal("/>\n");
        break;
      }
      case Op::Kind::Text: {
        const Text& t = texts_[static_cast<std::size_t>(op.width)];
        out.literal("<text x=\"");
        out.number(op.x1);
        out.literal("\" y=\"");
        out.number(op.y1 + t.ascent);
        out.literal("\" font-family=\"");
        out.text(fontFamilies(fonts_[t.font].face));
        out.literal("\" font-size=\"");
        out.number(pixelSize(fonts_[t.font]));
        out.literal("px\" fill=\"");
        out.colour(op.colour);
        out.literal("\" xml:space=\"preserve\">");
        out.escaped(t.utf8);
        out.room(16);
        out.literal("</text>\n");
        break;
      }
    }
  }
  out.room(16);
  out.literal("</svg>\n");
  out.flush();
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
