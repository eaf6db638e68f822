// Makes the glyph table of the graphic windows' fonts (platform/raster/
// GlyphTable.h) as a C++ source: every face and size a graphic window can
// ask for, laid out with the raster surface's own fonts on the offscreen
// platform, character by character and pair by pair.
//
// Usage: MakeGlyphTable OUTPUT.cpp

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/raster/GlyphTable.h"
#include "platform/raster/RasterFont.h"

using namespace tarven;

namespace {

constexpr int First = GlyphTableFont::First, Count = GlyphTableFont::Count;

struct Glyph {
  bool held = false;
  int advance64 = -1;
  std::vector<QPoint> pixels;  // relative to the pen on the baseline
};

struct Made {
  bool usable = false;
  int ascent = 0, descent = 0, height = 0;
  bool roundHalfUp = true;
  std::array<Glyph, Count> glyphs;
  std::vector<bool> pairs = std::vector<bool>(Count * Count);
};

// The glyphs of `text` side by side as the table sets them.
QImage sideBySide(const Made& m, const std::string& text, bool halfUp, QSize size, int x,
                  int baseline) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::black);
  int at64 = 0;
  for (const char c : text) {
    const Glyph& g = m.glyphs[static_cast<unsigned char>(c) - First];
    const int pen = x + (halfUp ? (at64 + 32) >> 6 : at64 >> 6);
    for (const QPoint& d : g.pixels) {
      const int px = pen + d.x(), py = baseline + d.y();
      if (px >= 0 && py >= 0 && px < size.width() && py < size.height())
        image.setPixel(px, py, 0xFFFFFFFFu);
    }
    at64 += g.advance64;
  }
  return image;
}

int width64(const Made& m, const std::string& text) {
  int w = 0;
  for (const char c : text) w += m.glyphs[static_cast<unsigned char>(c) - First].advance64;
  return w;
}

Made make(const FontSpec& face) {
  Made m;
  // The raster surface measures on its own picture: 32-bit, 96 dots an inch.
  QImage device(1, 1, QImage::Format_RGB32);
  const QFont f = rasterFont(face);
  const QFontMetrics fm(f, &device);
  const QFontMetricsF fmf(f, &device);
  m.ascent = fm.ascent();
  m.descent = fm.descent();
  m.height = fm.height();
  // Room around a glyph for ink beyond its cell on every side; a glyph that
  // reaches the edge of it is not held.
  const int pad = 2 * fm.height() + 4;
  for (int i = 0; i < Count; ++i) {
    const QString one(QChar::fromLatin1(static_cast<char>(First + i)));
    const qreal advance64 = fmf.horizontalAdvance(one) * 64;
    if (advance64 != std::floor(advance64) || advance64 < 0 ||
        fm.horizontalAdvance(one) != (static_cast<int>(advance64) + 32) >> 6)
      continue;
    const QImage image = laidOut(f, one, QSize(2 * pad, 2 * pad), pad, pad);
    Glyph g;
    g.held = true;
    g.advance64 = static_cast<int>(advance64);
    for (int y = 0; y < image.height() && g.held; ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        const QRgb c = row[x] & 0xFFFFFF;
        if (c == 0) continue;
        if (c != 0xFFFFFF || x == 0 || y == 0 || x == image.width() - 1 ||
            y == image.height() - 1) {
          g.held = false;  // a blended pixel, or cut by the room
          break;
        }
        g.pixels.emplace_back(x - pad, y - pad);
      }
    }
    if (g.held) m.glyphs[i] = std::move(g);
  }

  // Every pair laid out as one text, beside its two glyphs set side by side
  // with either rounding of the pen: the rounding that the most pairs agree
  // with is the font's, and a pair is held where it gives the layout's
  // pixels and width.
  std::vector<bool> pairHalfUp(Count * Count), pairCut(Count * Count);
  int halfUps = 0, cuts = 0;
  for (int a = 0; a < Count; ++a) {
    if (!m.glyphs[a].held) continue;
    for (int b = 0; b < Count; ++b) {
      if (!m.glyphs[b].held) continue;
      const std::string text{static_cast<char>(First + a), static_cast<char>(First + b)};
      const int w64 = width64(m, text);
      if (fm.horizontalAdvance(QString::fromLatin1(text.data(), 2)) != (w64 + 32) >> 6) continue;
      const QSize size((w64 >> 6) + 2 * pad, 2 * pad);
      const QImage expected = laidOut(f, QString::fromLatin1(text.data(), 2), size, pad, pad);
      if (sideBySide(m, text, true, size, pad, pad) == expected) {
        pairHalfUp[a * Count + b] = true;
        ++halfUps;
      }
      if (sideBySide(m, text, false, size, pad, pad) == expected) {
        pairCut[a * Count + b] = true;
        ++cuts;
      }
    }
  }
  m.roundHalfUp = halfUps >= cuts;
  m.pairs = m.roundHalfUp ? pairHalfUp : pairCut;
  const auto held = [&m](char a, char b) {
    return m.pairs[(static_cast<unsigned char>(a) - First) * Count +
                   (static_cast<unsigned char>(b) - First)];
  };

  // Long texts of the pairs held, one after the other: the pen's fractions
  // add up as they do in a label, and the layout must still be the glyphs
  // side by side, at the width their advances add up to.
  std::vector<std::string> lines(1);
  for (int a = 0; a < Count; ++a)
    for (int b = 0; b < Count; ++b) {
      const char ca = static_cast<char>(First + a), cb = static_cast<char>(First + b);
      if (!held(ca, cb)) continue;
      if (!lines.back().empty() && !held(lines.back().back(), ca)) lines.emplace_back();
      if (lines.back().size() > 400) lines.emplace_back();
      (lines.back() += ca) += cb;
    }
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    const QString text = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    const int w64 = width64(m, line);
    if (fm.horizontalAdvance(text) != (w64 + 32) >> 6) return m;
    const QSize size((w64 >> 6) + 2 * pad, 2 * pad);
    if (sideBySide(m, line, m.roundHalfUp, size, pad, pad) != laidOut(f, text, size, pad, pad))
      return m;
  }
  m.usable = std::count(m.pairs.begin(), m.pairs.end(), true) > 0;
  return m;
}

// What a place is now: exists, modified (ns), size (files only).
struct Place {
  std::string path;
  bool exists = false;
  long long modified = 0, size = 0;
};

Place look(const std::string& path) {
  Place p{path};
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    p.exists = true;
    p.modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    p.size = S_ISDIR(st.st_mode) ? 0 : static_cast<long long>(st.st_size);
  }
  return p;
}

std::string fromEnvironment(const char* name, const std::string& otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : otherwise;
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

std::string placeText(const Place& p) {
  return "{" + quoted(p.path) + ", " + (p.exists ? "true" : "false") + ", " +
         std::to_string(p.modified) + "LL, " + std::to_string(p.size) + "LL}";
}

void addStrings(FcStrList* list, std::set<std::string>& to) {
  if (!list) return;
  while (FcChar8* s = FcStrListNext(list)) to.insert(reinterpret_cast<const char*>(s));
  FcStrListDone(list);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeGlyphTable OUTPUT.cpp\n");
    return 64;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("XDG_RUNTIME_DIR")) {
    const std::string dir = "/tmp/runtime-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
  int ownArgc = 1;
  char name[] = "MakeGlyphTable";
  char* ownArgv[] = {name, nullptr};
  QGuiApplication app(ownArgc, ownArgv);

  // The user's own places, as the program finds them at run time.
  const std::string home = fromEnvironment("HOME", "");
  const std::vector<std::string> user = {
      fromEnvironment("XDG_CONFIG_HOME", home + "/.config") + "/fontconfig",
      fromEnvironment("XDG_DATA_HOME", home + "/.local/share") + "/fonts",
      home + "/.fonts",
      home + "/.fonts.conf",
      home + "/.fonts.conf.d",
  };
  const auto isUsers = [&user](const std::string& path) {
    return std::any_of(user.begin(), user.end(), [&path](const std::string& u) {
      return path == u || path.rfind(u + "/", 0) == 0;
    });
  };
  // The font configuration's files and the folders that hold them, and the
  // font folders with every folder below them.
  std::set<std::string> paths;
  FcConfig* config = FcConfigGetCurrent();
  std::set<std::string> files;
  addStrings(FcConfigGetConfigFiles(config), files);
  for (const std::string& file : files) {
    paths.insert(file);
    paths.insert(file.substr(0, file.rfind('/')));
  }
  addStrings(FcConfigGetConfigDirs(config), paths);
  addStrings(FcConfigGetFontDirs(config), paths);
  std::vector<Place> places;
  for (const std::string& path : paths)
    if (!path.empty() && !isUsers(path)) places.push_back(look(path));

  // Only a build whose font configuration is where it is looked for by
  // default makes a table.
  bool redirected = false;
  for (const char* variable : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
    redirected = redirected || std::getenv(variable);

  std::ostringstream pixels, fonts;
  int made = 0;
  for (const char* face : {"Arial", "Roman", "Courier", "Times"}) {
    for (const int points : {6, 8, 10, 12, 16}) {
      if (redirected) continue;
      const Made m = make(FontSpec{face, points});
      if (!m.usable) {
        std::fprintf(stderr, "MakeGlyphTable: %s %d pt is left to the layout\n", face, points);
        continue;
      }
      pixels << "const std::int16_t Pixels" << made << "[] = {";
      std::ostringstream advances, from;
      unsigned count = 0;
      for (int i = 0; i < Count; ++i) {
        const Glyph& g = m.glyphs[i];
        advances << (g.held ? g.advance64 : -1) << ",";
        from << count << ",";
        if (!g.held) continue;
        for (const QPoint& d : g.pixels) pixels << d.x() << "," << d.y() << ",";
        count += static_cast<unsigned>(g.pixels.size()) * 2;
      }
      from << count;
      pixels << "0};\n";
      std::ostringstream pairs;
      for (int k = 0; k < (Count * Count + 7) / 8; ++k) {
        int byte = 0;
        for (int bit = 0; bit < 8; ++bit)
          if (k * 8 + bit < Count * Count && m.pairs[k * 8 + bit]) byte |= 1 << bit;
        pairs << byte << ",";
      }
      fonts << "    {" << quoted(face) << ", " << points << ", " << m.ascent << ", " << m.descent
            << ", " << m.height << ", " << (m.roundHalfUp ? "true" : "false") << ",\n     {"
            << advances.str() << "},\n     {" << from.str() << "},\n     Pixels" << made
            << ",\n     {" << pairs.str() << "}},\n";
      ++made;
    }
  }

  std::ostringstream out;
  out << "// Made by MakeGlyphTable when the program was built, from the fonts of the\n"
         "// machine it was built on.\n"
         "#include \"platform/raster/GlyphTable.h\"\n\n"
         "namespace tarven {\n\nnamespace {\n\n"
      << pixels.str() << "\n}  // namespace\n\n";
  out << "const GlyphTableFont GlyphTableFonts[] = {\n" << fonts.str();
  if (made == 0) out << "    {\"\", 0, 0, 0, 0, true, {}, {}, nullptr, {}},\n";
  out << "};\nconst int GlyphTableFontCount = " << made << ";\n\n";
  out << "const GlyphTablePlace GlyphTablePlaces[] = {\n";
  for (const Place& p : places) out << "    " << placeText(p) << ",\n";
  if (places.empty()) out << "    {\"\", false, 0, 0},\n";
  out << "};\nconst int GlyphTablePlaceCount = " << places.size() << ";\n\n";
  out << "const GlyphTablePlace GlyphTableUserPlaces[5] = {\n";
  for (const std::string& u : user) out << "    " << placeText(look(u)) << ",\n";
  out << "};\n\n}  // namespace tarven\n";

  // Written whole, then put in place: a build stopped halfway leaves no
  // half table behind.
  const std::string path = argv[1], partial = path + ".partial";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush()) {
      std::fprintf(stderr, "MakeGlyphTable: cannot write %s\n", partial.c_str());
      return 1;
    }
  }
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    std::perror("MakeGlyphTable: rename");
    return 1;
  }
  return 0;
}
