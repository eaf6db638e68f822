#include "platform/raster/GlyphTable.h"

#include <sys/stat.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tarven {

bool GlyphTableFont::holdsText(std::string_view text) const {
  unsigned char before = 0;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (!holds(u) || (before && !holdsPair(before, u))) return false;
    before = u;
  }
  return true;
}

int GlyphTableFont::width(std::string_view text) const {
  int width64 = 0;
  for (const char c : text) width64 += advance64[static_cast<unsigned char>(c) - First];
  return (width64 + 32) >> 6;
}

namespace {

// What a place is now, as the table records it.
GlyphTablePlace look(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {nullptr, false, 0, 0};
  return {nullptr, true,
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size)};
}

bool same(const GlyphTablePlace& now, const GlyphTablePlace& then) {
  return now.exists == then.exists &&
         (!now.exists || (now.modified == then.modified && now.size == then.size));
}

std::string fromEnvironment(const char* name, const std::string& otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : otherwise;
}

bool matchesThisMachine() {
  if (GlyphTableFontCount == 0) return false;
  // Variables that point the font configuration elsewhere: the build had
  // none of them.
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
    if (std::getenv(name)) return false;
  for (int i = 0; i < GlyphTablePlaceCount; ++i)
    if (!same(look(GlyphTablePlaces[i].path), GlyphTablePlaces[i])) return false;
  // The user's own fonts and configuration, wherever this environment puts
  // them: none where the build had none, or the very same.
  const std::string home = fromEnvironment("HOME", "");
  const std::string user[5] = {
      fromEnvironment("XDG_CONFIG_HOME", home + "/.config") + "/fontconfig",
      fromEnvironment("XDG_DATA_HOME", home + "/.local/share") + "/fonts",
      home + "/.fonts",
      home + "/.fonts.conf",
      home + "/.fonts.conf.d",
  };
  for (int i = 0; i < 5; ++i) {
    const GlyphTablePlace now = look(user[i]);
    if (!same(now, GlyphTableUserPlaces[i])) return false;
    if (now.exists && user[i] != GlyphTableUserPlaces[i].path) return false;
  }
  return true;
}

}  // namespace

bool GlyphTableMatchesThisMachine() {
  static const bool matches = matchesThisMachine();
  return matches;
}

const GlyphTableFont* GlyphTableFontOf(const FontSpec& font) {
  // A window system's platform may hint and render fonts its own way: the
  // table is what the offscreen platform draws, or a run without one.
  if (QCoreApplication::instance() && QGuiApplication::platformName() != u"offscreen")
    return nullptr;
  if (!GlyphTableMatchesThisMachine()) return nullptr;
  for (int i = 0; i < GlyphTableFontCount; ++i) {
    const GlyphTableFont& f = GlyphTableFonts[i];
    if (f.points == font.points && font.face == f.face) return &f;
  }
  return nullptr;
}

}  // namespace tarven
