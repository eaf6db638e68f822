#pragma once
// The font a face name and point size of the run time stand for.

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

#include "platform/GraphicSurface.h"

namespace tarven {

// At 96 dpi, without antialiasing or kerning.
QFont rasterFont(const FontSpec& wanted);

// The pixels of `text` laid out by QPainter with its pen at (x, baseline),
// white on black: as the raster surface draws a text. The glyph table is
// checked against it, at build time and at run time alike.
QImage laidOut(const QFont& f, const QString& text, QSize size, int x, int baseline);

}  // namespace tarven
