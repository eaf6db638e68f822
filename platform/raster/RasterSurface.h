#pragma once
// A graphic window's client area as a picture in memory (QImage, 32-bit RGB),
// drawn with QPainter. Both platforms draw on it: the headless one keeps it as
// the window's picture, the Qt one shows it in its window. Nothing is
// antialiased, so every pixel has exactly the colour it was drawn in and a
// text written again in the background colour leaves no trace.

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/GraphicSurface.h"
#include "platform/raster/GlyphTable.h"
#include "platform/raster/RasterFont.h"

namespace tarven {

// The run time's 0x00BBGGRR colour as a QColor, and back.
QColor toQColor(Colour colour);
Colour fromQRgb(QRgb rgb);

// Writes a picture in `format` ("BMP", "PNG"). The picture is encoded in
// memory and written as one checked output file: a disk that fills up or a
// file-size limit is an error, never a picture cut short without a word (a
// torn file is removed). Returns false with the reason in `error`.
bool SavePicture(const QImage& image, const std::string& path, const char* format,
                 std::string* error);

// What a file is made of, handed on a piece at a time.
using PieceSink = std::function<void(std::string_view)>;

// Writes the file `make` hands its pieces of, in order, as one checked
// output file (as WriteWholeCopy writes one): a picture of a megabyte is
// never whole in memory, nor copied. Returns false with the reason in
// `error`.
bool WritePieces(const std::string& path, const std::function<void(const PieceSink&)>& make,
                 std::string* error);

// The picture as a BMP file: 24 bits a pixel, rows from the bottom, each
// padded to 4 bytes, the dots per metre of the image; the same bytes as Qt's
// own BMP writer, without its device and buffer. Pictures of 32 bits a
// pixel (RGB32, ARGB32) only; nullopt for others.
std::optional<std::string> EncodeBmp(const QImage& image);

// The pen of a line style of the drawing primitives: 1 dash, 2 dot,
// 3 dash-dot, 4 dash-dot-dot, 5 none, anything else solid.
Qt::PenStyle PenStyleOf(int style);
// The picture as a PNG file: 8-bit RGB, no filter, the fastest deflate
// level (a plot is mostly flat colour), the dots per metre of the image.
// Pictures of 32 bits a pixel only; nullopt for others.
std::optional<std::string> EncodePng(const QImage& image);

// Loads, before the run, what drawing text needs from the font system (its
// configuration, the font files, the glyphs and metrics of the plotter's
// font): the font library does not survive memory running out inside it,
// so that must happen at start, where it means "cannot start", and not in
// the middle of a run, where the program ends with its own message. A
// headless run whose texts the glyph table holds needs none of it; one
// that comes to a text the table lacks, or a PDF, loads it then
// (EnsureFontsCanBeDrawn).
void PrepareRasterFonts();

class RasterSurface : public GraphicSurface {
 public:
  // A black picture of w x h pixels (at least 1 x 1).
  RasterSurface(int width, int height);
  ~RasterSurface() override;
  RasterSurface(const RasterSurface&) = delete;
  RasterSurface& operator=(const RasterSurface&) = delete;

  int width() const override { return image_.width(); }
  int height() const override { return image_.height(); }
  void drawLine(int x1, int y1, int x2, int y2, Colour colour, int style, int width) override;
  void setPixel(int x, int y, Colour colour) override;
  Colour pixel(int x, int y) const override;
  void fillRect(int x, int y, int w, int h, Colour colour) override;
  void drawText(int x, int y, const std::string& utf8, const FontSpec& font, Colour colour,
                const Colour* box) override;
  int textWidth(const std::string& utf8, const FontSpec& font) const override;
  int textHeight(const std::string& utf8, const FontSpec& font) const override;
  // The distance from a text's top to its baseline in the font.
  int textAscent(const FontSpec& font) const;
  bool saveBmp(const std::string& path, std::string* error) const override;
  bool savePng(const std::string& path, std::string* error) const override;

  // The live picture as drawn so far. Copy it (QImage::copy) to keep it:
  // pixels and thin lines are written straight into its memory.
  const QImage& image() const { return image_; }

 private:
  QPainter& painter();
  void finishPainting() const;
  // Makes `wanted` the font of what follows; its Qt font and metrics are
  // made only when a text is laid out (font, metrics), which starts the
  // fonts' machinery if it has not started yet.
  void select(const FontSpec& wanted) const;
  const QFont& font(const FontSpec& wanted) const;
  const QFontMetrics& metrics(const FontSpec& wanted) const;
  bool save(const std::string& path, const char* format, std::string* error) const;
  QRgb* row(int y) const {
    return reinterpret_cast<QRgb*>(bits_ + static_cast<qsizetype>(y) * stride_);
  }
  // A solid one-pixel line with both ends inside the picture, stepped
  // straight into memory.
  void thinLine(int x1, int y1, int x2, int y2, QRgb colour);

  mutable QImage image_;
  uchar* bits_ = nullptr;
  qsizetype stride_ = 0;
  mutable std::unique_ptr<QPainter> painter_;
  // Widths of the texts written lately: a text is measured for its anchor,
  // for its box and again when it is erased.
  mutable std::unordered_map<std::string, int> widths_;
  // Whether a character's glyph stays inside its own cell (its advance by the
  // font's height), per font and character: a text all of whose glyphs do,
  // written in its box's colour, sets exactly the pixels of its box.
  bool staysInBox(const std::string& utf8, const QFontMetrics& fm);
  std::unordered_map<char32_t, bool> fitsCell_;
  std::string fitsCellFont_;
  // The pen last set on the painter: most lines reuse it.
  struct PenKey {
    Colour colour;
    int style, width;
    bool operator==(const PenKey&) const = default;
  };
  std::optional<PenKey> pen_;
  // The font last asked for, its glyphs in the table made at build time
  // (null when the table does not hold it), and its Qt font and metrics
  // once a text needed them.
  mutable std::optional<FontSpec> fontSpec_;
  mutable const GlyphTableFont* tableFont_ = nullptr;
  // Whether the table's font `tableFont_` holds `utf8` (select first).
  bool tableHolds(const std::string& utf8) const;
  mutable const GlyphTableFont* heldFont_ = nullptr;
  mutable std::string heldText_;
  mutable bool held_ = false;
  mutable QFont font_;
  mutable std::unique_ptr<QFontMetrics> metrics_;
  mutable bool fontOnPainter_ = false;

 public:
  // The glyphs of the characters numbers are written with, per font: the
  // pixels each sets relative to its pen position on the baseline, and its
  // advance in 64ths of a pixel. A text of them is then its glyphs side by
  // side, each at its pen position rounded to a whole pixel, set straight
  // into the picture without a layout; `usable` only when that was found to
  // give exactly the pixels and width of the laid-out text (once per font,
  // on every pair of these characters in one text).
  struct NumberGlyphs {
    static constexpr const char* Characters = "0123456789.-+ eE";
    bool usable = false;
    // How a pen position becomes a pixel: rounded half up, or cut down.
    bool roundHalfUp = true;
    std::array<int, 128> advance64{};  // -1 for a character not among them
    std::array<std::vector<QPoint>, 128> pixels;
    int pixel(int from, int at64) const {
      return from + (roundHalfUp ? (at64 + 32) >> 6 : at64 >> 6);
    }
  };
  // This font's, made on first use.
  const NumberGlyphs& numberGlyphs(const FontSpec& wanted) const;

 private:
  // The glyphs' pixels of `utf8` in `colour`, its pen at (x, baseline),
  // clipped to the picture; false (nothing drawn) unless every character is
  // among the usable glyphs.
  bool blitNumber(int x, int baseline, const std::string& utf8, const NumberGlyphs& glyphs,
                  Colour colour);
  // The table's glyphs of `utf8` (all held, holdsText) in `colour`, its pen
  // at (x, baseline), clipped to the picture.
  struct Box {
    int x, y, width, height;
  };
  // `erased`: the box just filled in `colour`, when the text is written to
  // erase itself.
  void blitFromTable(int x, int baseline, const std::string& utf8, const GlyphTableFont& glyphs,
                     Colour colour, const Box* erased);
  // By font and resolution, shared by every surface: the glyphs depend on
  // nothing else, and making them (a layout of every pair) cost a batch run's
  // two graphs a tenth of their time when each made its own.
  static inline std::unordered_map<std::string, std::unique_ptr<NumberGlyphs>> numberGlyphs_;
  mutable const NumberGlyphs* currentGlyphs_ = nullptr;  // of fontSpec_
};

}  // namespace tarven
