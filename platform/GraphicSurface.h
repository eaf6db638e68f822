#pragma once
// The drawing surface of one graphic window: the client area as a picture of
// exact pixels. Drawing is never antialiased, so that a text written again in
// the background colour erases itself without a trace.

#include <cstdint>
#include <string>

namespace tarven {

// 0x00BBGGRR: red in the low byte, as the run time's colours are given.
using Colour = std::uint32_t;
constexpr Colour RGB(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

// A graphic window is opened with its outer size. Its client area, the
// surface, is what a tool-window frame leaves inside: 4 pixels of border on
// each side, a small caption of 16 and a menu bar of 20. Both platforms use
// these figures, so a picture is the same size wherever it is drawn.
// A size asked for beyond any screen is held at GraphicMaxClient pixels, so
// that the picture behind it stays a sensible amount of memory.
constexpr int GraphicFrameWidth = 4 + 4;
constexpr int GraphicFrameHeight = 4 + 16 + 20 + 4;
constexpr int GraphicMaxClient = 8192;
constexpr int graphicClientSize(int outer, int frame) {
  return outer - frame < 1                  ? 1
         : outer - frame > GraphicMaxClient ? GraphicMaxClient
                                            : outer - frame;
}
constexpr int graphicClientWidth(int outerWidth) {
  return graphicClientSize(outerWidth, GraphicFrameWidth);
}
constexpr int graphicClientHeight(int outerHeight) {
  return graphicClientSize(outerHeight, GraphicFrameHeight);
}

struct FontSpec {
  std::string face = "Arial";
  int points = 8;
};

class GraphicSurface {
 public:
  virtual ~GraphicSurface() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Pen styles: 0 solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot,
  // 5 invisible, 6 solid inside a frame.
  virtual void drawLine(int x1, int y1, int x2, int y2, Colour colour, int style, int width) = 0;
  // A line drawn again where its caller knows it changes no pixel (it repeats
  // what was drawn last): a surface of pixels may leave it out, one that
  // keeps the primitives asked for keeps it.
  virtual void drawLineAgain(int x1, int y1, int x2, int y2, Colour colour, int style, int width) {
    drawLine(x1, y1, x2, y2, colour, style, width);
  }
  virtual void setPixel(int x, int y, Colour colour) = 0;
  virtual Colour pixel(int x, int y) const = 0;
  virtual void fillRect(int x, int y, int w, int h, Colour colour) = 0;
  // Text with its top left corner at x,y; `box` paints the text's box first.
  virtual void drawText(int x, int y, const std::string& utf8, const FontSpec& font, Colour colour,
                        const Colour* box) = 0;
  // A quarter turn of the box (x .. x + cols - 1, y .. y + rows - 1) about
  // (x, y) on a ground of `ground` is under way: the pixel reads and writes
  // until endTurn are that turn's. A surface that shows the picture
  // otherwise than pixel for pixel (scaled) turns the box its own way.
  virtual void beginTurn(int x, int y, int cols, int rows, Colour ground) {
    (void)x, (void)y, (void)cols, (void)rows, (void)ground;
  }
  virtual void endTurn() {}
  virtual int textWidth(const std::string& utf8, const FontSpec& font) const = 0;
  virtual int textHeight(const std::string& utf8, const FontSpec& font) const = 0;
  // 24-bit Windows bitmap; false with errno-like reason text on failure.
  virtual bool saveBmp(const std::string& path, std::string* error) const = 0;
  virtual bool savePng(const std::string& path, std::string* error) const = 0;
  // The picture as a drawing of the primitives it was drawn with, at its
  // geometry; a surface that keeps none says so.
  virtual bool saveSvg(const std::string& path, std::string* error) const {
    if (error) *error = "this picture keeps no drawing";
    (void)path;
    return false;
  }
  virtual bool savePdf(const std::string& path, std::string* error) const {
    if (error) *error = "this picture keeps no drawing";
    (void)path;
    return false;
  }
};

// The file types a picture is saved as.
enum class PictureType { Bmp, Png, Svg, Pdf };
// The type a name's extension asks for (".png", ".svg", ".pdf", in any
// case); any other name is a bitmap.
PictureType PictureTypeOfName(const std::string& path);
const char* PictureExtension(PictureType type);  // "bmp", "png", "svg", "pdf"
// Saves `surface` as `type`.
bool SavePictureAs(const GraphicSurface& surface, PictureType type, const std::string& path,
                   std::string* error);

}  // namespace tarven
