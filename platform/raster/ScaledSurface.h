#pragma once
// A graphic window's picture as the screen shows it under a scale factor:
// the same primitives the raster picture is given, drawn at the screen's own
// pixels (a line of 1 pixel at a scale of 1.5 is 1.5 of them wide, a text of
// 11 pixels is set at 16.5 in its font, not enlarged). The raster picture
// stays the picture of record: it is what a program reads back and what is
// saved; this one is only shown, so that a scaled window is not its
// picture's pixels enlarged into blocks.
//
// Nothing is antialiased, as on the raster picture: a text written again in
// the background colour still erases itself. A turned text is the raster's
// quarter turn of the text's box done on this picture's pixels
// (beginTurn/endTurn), so that it stays as sharp as a text written level.

#include <QImage>
#include <QPainter>
#include <memory>
#include <string>

#include "platform/GraphicSurface.h"

namespace tarven {

class ScaledSurface {
 public:
  // A black picture for a w x h picture at `scale` (> 0) screen pixels per
  // picture pixel.
  ScaledSurface(int width, int height, double scale);
  ~ScaledSurface();
  ScaledSurface(const ScaledSurface&) = delete;
  ScaledSurface& operator=(const ScaledSurface&) = delete;

  double scale() const { return scale_; }
  // The picture, its device pixel ratio set to the scale.
  const QImage& image() const;

  void drawLine(int x1, int y1, int x2, int y2, Colour colour, int style, int width);
  void setPixel(int x, int y, Colour colour);
  void fillRect(int x, int y, int w, int h, Colour colour);
  // `boxWidth`, `boxHeight`, `ascent`: as the raster picture measured them.
  void drawText(int x, int y, const std::string& utf8, const FontSpec& font, Colour colour,
                const Colour* box, int boxWidth, int boxHeight, int ascent);

  // The box of picture pixels (x .. x + cols - 1, y .. y + rows - 1) turns a
  // quarter counter-clockwise about (x, y) on a ground of `ground`; the
  // raster picture's pixel writes that follow, up to endTurn, are its own.
  void beginTurn(int x, int y, int cols, int rows, Colour ground);
  void endTurn() { turning_ = false; }

 private:
  // A picture coordinate's first screen pixel.
  int at(int v) const;
  QPainter& painter();
  void fillScreen(int x0, int y0, int x1, int y1, Colour colour);

  double scale_;
  int width_, height_;
  mutable QImage image_;
  mutable std::unique_ptr<QPainter> painter_;
  bool turning_ = false;
};

}  // namespace tarven
