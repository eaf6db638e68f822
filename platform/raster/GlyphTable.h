#pragma once
// The glyphs of the graphic windows' fonts, made when the program is built
// (platform/raster/tools/MakeGlyphTable.cpp lays every character and every
// pair of characters out with the fonts of the build machine, under the
// offscreen platform, with the raster surface's own fonts) and set straight
// into a picture at run time. A run that draws only texts the table holds
// never starts Qt's GUI application, its platform plugin or its font
// database, which cost a batch run more than everything else it does.
//
// The table holds a face and size only where setting its glyphs side by side
// gave exactly the layout's pixels and widths, and a pair of characters only
// where the two laid out together were the two glyphs side by side (no
// ligature, no contextual form). It stands for the fonts of the machine it
// was made on: the font folders and configuration files are compared with
// what they were then, and on any difference no text is taken from it.

#include <cstdint>
#include <string_view>

#include "platform/GraphicSurface.h"

namespace tarven {

struct GlyphTableFont {
  // The printable ASCII characters, ' ' to '~'.
  static constexpr int First = 32, Count = 95;
  const char* face;
  int points;
  int ascent, descent, height;
  // How a pen position in 64ths of a pixel becomes a pixel: rounded half up,
  // or cut down.
  bool roundHalfUp;
  // Per character: its advance in 64ths of a pixel, -1 when the table does
  // not hold it; its pixels relative to the pen on the baseline are
  // pixels[from[i]] to pixels[from[i + 1]] (x, y, x, y, ...).
  std::int32_t advance64[Count];
  std::uint32_t from[Count + 1];
  const std::int16_t* pixels;
  // Bit a * Count + b: the pair (a, b) is the two glyphs side by side.
  std::uint8_t pairs[(Count * Count + 7) / 8];

  int pixel(int x, int at64) const { return x + (roundHalfUp ? (at64 + 32) >> 6 : at64 >> 6); }
  bool holds(unsigned char c) const {
    return c >= First && c < First + Count && advance64[c - First] >= 0;
  }
  bool holdsPair(unsigned char a, unsigned char b) const {
    const int k = (a - First) * Count + (b - First);
    return (pairs[k >> 3] >> (k & 7)) & 1;
  }
  // Whether every character of `text` and every two next to each other are
  // in the table.
  bool holdsText(std::string_view text) const;
  // The text's width in pixels, as the layout gives it (holdsText only).
  int width(std::string_view text) const;
};

// A place the fonts of the build machine depend on, and what it was then:
// a font folder, or a configuration file or folder.
struct GlyphTablePlace {
  const char* path;
  bool exists;
  std::int64_t modified;  // nanoseconds
  std::int64_t size;
};

// The table's glyphs of `font`, or null: not in the table, or the fonts here
// are not those the table was made from.
const GlyphTableFont* GlyphTableFontOf(const FontSpec& font);

// Whether this machine's fonts are those of the build (looked at once).
bool GlyphTableMatchesThisMachine();

// Made by the build (MakeGlyphTable).
extern const GlyphTableFont GlyphTableFonts[];
extern const int GlyphTableFontCount;
extern const GlyphTablePlace GlyphTablePlaces[];
extern const int GlyphTablePlaceCount;
// The places of the user's own fonts and configuration, in this order,
// found from the environment when the table is used.
enum GlyphTableUserPlace { ConfigHome, DataHome, DotFonts, DotFontsConf, DotFontsConfD };
extern const GlyphTablePlace GlyphTableUserPlaces[5];

}  // namespace tarven
