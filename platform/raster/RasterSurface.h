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
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/GraphicSurface.h"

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

// The font a face name and point size of the run time stand for, at 96 dpi,
// without antialiasing or kerning.
QFont rasterFont(const FontSpec& wanted);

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
  // The font last asked for, with its metrics.
  mutable std::optional<FontSpec> fontSpec_;
  mutable QFont font_;
  mutable std::unique_ptr<QFontMetrics> metrics_;
  mutable bool fontOnPainter_ = false;
};

}  // namespace tarven
