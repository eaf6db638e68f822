#pragma once
// The font a face name and point size of the run time stand for.

#include <QFont>

#include "platform/GraphicSurface.h"

namespace tarven {

// At 96 dpi, without antialiasing or kerning.
QFont rasterFont(const FontSpec& wanted);

}  // namespace tarven
