#include "platform/qt/QtIconTheme.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QProxyStyle>
#include <QString>
#include <QWidget>
#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace tarven {

namespace {

// The theme every lookup ends in, and the only one whose caches are read
// here: a theme named by the desktop may inherit others, known only from
// the index.
constexpr char Hicolor[] = "hicolor";

#if QT_VERSION_MAJOR == 6 && QT_VERSION_MINOR == 4
constexpr bool NamesKnown = true;
#else
constexpr bool NamesKnown = false;
#endif

bool modifiedAt(const QString& path, timespec& at) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  at = st.st_mtim;
  return true;
}

bool before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// A theme folder's icon-theme.cache (GTK's format, version 1: big-endian
// offsets; a header, the folders that hold icons, a hash table of the icon
// names). Valid, as for Qt, when it is newer than the theme folder and every
// folder it lists.
class IconCache {
 public:
  explicit IconCache(const QString& themeDir) {
    QFile file(themeDir + "/icon-theme.cache");
    timespec cacheAt{}, dirAt{};
    if (!modifiedAt(file.fileName(), cacheAt) || !modifiedAt(themeDir, dirAt) ||
        before(cacheAt, dirAt) || !file.open(QIODevice::ReadOnly))
      return;
    data_ = file.readAll();
    if (data_.size() < 12 || read16(0) != 1) return;
    const std::uint32_t dirs = read32(8);
    const std::uint32_t count = read32(dirs);
    if (!inside(dirs, 4 + 4ull * count)) return;
    for (std::uint32_t i = 0; i < count; ++i) {
      const QString dir = string(read32(dirs + 4 + 4 * i));
      timespec at{};
      // A listed folder that is gone or changed since: the cache may miss
      // icons put there.
      if (dir.isNull() || !modifiedAt(themeDir + '/' + dir, at) || before(cacheAt, at)) return;
    }
    valid_ = true;
  }

  bool valid() const { return valid_; }

  // Whether the cache names the icon; `ok` is cleared (and nothing is
  // told) when the cache turns out damaged.
  bool names(const QByteArray& name, bool& ok) const {
    const std::uint32_t hash = read32(4);
    if (!inside(hash, 4)) return ok = false;
    const std::uint32_t buckets = read32(hash);
    if (buckets == 0 || !inside(hash, 4 + 4ull * buckets)) return ok = false;
    std::uint32_t at = read32(hash + 4 + 4 * (hashOf(name) % buckets));
    for (int guard = 0; at != 0xFFFFFFFF; ++guard) {
      if (guard > 100000 || !inside(at, 12)) return ok = false;
      const std::uint32_t nameAt = read32(at + 4);
      const char* stored = cString(nameAt);
      if (!stored) return ok = false;
      if (name == stored) return true;
      at = read32(at);
    }
    return false;
  }

 private:
  static std::uint32_t hashOf(const QByteArray& name) {
    // GTK's icon name hash, over signed characters.
    const auto* p = reinterpret_cast<const signed char*>(name.constData());
    std::uint32_t h = static_cast<std::uint32_t>(*p);
    if (h)
      for (++p; *p; ++p) h = (h << 5) - h + static_cast<std::uint32_t>(*p);
    return h;
  }
  bool inside(std::uint64_t at, std::uint64_t length) const {
    return at + length <= static_cast<std::uint64_t>(data_.size());
  }
  std::uint32_t read16(std::uint32_t at) const {
    const auto* d = reinterpret_cast<const unsigned char*>(data_.constData()) + at;
    return (std::uint32_t{d[0]} << 8) | d[1];
  }
  std::uint32_t read32(std::uint32_t at) const {
    if (!inside(at, 4)) return 0xFFFFFFFF;
    const auto* d = reinterpret_cast<const unsigned char*>(data_.constData()) + at;
    return (std::uint32_t{d[0]} << 24) | (std::uint32_t{d[1]} << 16) | (std::uint32_t{d[2]} << 8) |
           d[3];
  }
  const char* cString(std::uint32_t at) const {
    if (!inside(at, 1)) return nullptr;
    const char* s = data_.constData() + at;
    return std::memchr(s, '\0', static_cast<std::size_t>(data_.size() - at)) ? s : nullptr;
  }
  QString string(std::uint32_t at) const {
    const char* s = cString(at);
    return s ? QString::fromUtf8(s) : QString();
  }

  QByteArray data_;
  bool valid_ = false;
};

// Whether an index names themes to inherit from (Qt would look there too).
bool inherits(const QString& index) {
  QFile file(index);
  if (!file.open(QIODevice::ReadOnly)) return true;
  const QByteArray text = file.readAll();
  for (qsizetype at = text.indexOf("Inherits"); at >= 0; at = text.indexOf("Inherits", at + 1)) {
    qsizetype start = at;
    while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t')) --start;
    if (start == 0 || text[start - 1] == '\n') return true;
  }
  return false;
}

// The caches of the hicolor folders Qt looks in now, read once for as long
// as the theme and its folders stay the same; empty when they cannot tell.
struct ThemeCaches {
  QStringList key;
  std::vector<std::shared_ptr<const IconCache>> caches;
  bool usable = false;
};

const ThemeCaches& themeCaches() {
  static ThemeCaches known;
  QStringList key = QIcon::themeSearchPaths();
  key << QIcon::themeName() << QIcon::fallbackThemeName();
  if (known.usable && known.key == key) return known;
  known = ThemeCaches{key, {}, false};
  if (QIcon::themeName() != Hicolor || QIcon::fallbackThemeName() != Hicolor) return known;
  bool indexSeen = false;
  for (const QString& path : QIcon::themeSearchPaths()) {
    const QString dir = path + '/' + Hicolor;
    timespec at{};
    // Qt reads the themes in the resources too; this program has none.
    if (path.startsWith(':')) {
      if (QFile::exists(dir)) return known;
      continue;
    }
    if (!modifiedAt(dir, at)) continue;
    // The first folder with an index is the one whose index Qt reads.
    if (!indexSeen && QFile::exists(dir + "/index.theme")) {
      indexSeen = true;
      if (inherits(dir + "/index.theme")) return known;
    }
    auto cache = std::make_shared<const IconCache>(dir);
    if (!cache->valid()) return known;
    known.caches.push_back(std::move(cache));
  }
  known.usable = true;
  return known;
}

}  // namespace

bool IconThemeLacks(const QStringList& names) {
  // The names and the fallbacks here are those of the Qt this is built
  // with and runs on; another Qt may look for others.
  if (!NamesKnown || !QByteArray(qVersion()).startsWith("6.4.")) return false;
  const ThemeCaches& theme = themeCaches();
  if (!theme.usable) return false;
  for (const QString& name : names)
    for (QString n = name; !n.isEmpty(); n.truncate(std::max<qsizetype>(0, n.lastIndexOf('-'))))
      for (const auto& cache : theme.caches) {
        bool ok = true;
        if (cache->names(n.toUtf8(), ok) || !ok) return false;
      }
  return true;
}

QStringList ThemeNamesOf(QStyle::StandardPixmap which) {
  // As Qt 6.4's common style asks for them, the first name first.
  switch (which) {
    case QStyle::SP_DialogOkButton:
    case QStyle::SP_DialogYesButton: return {"dialog-ok"};
    case QStyle::SP_DialogCancelButton:
    case QStyle::SP_DialogNoButton: return {"process-stop", "dialog-cancel"};
    case QStyle::SP_MessageBoxInformation: return {"dialog-information", "messagebox_info"};
    case QStyle::SP_MessageBoxWarning: return {"dialog-warning", "messagebox_warning"};
    case QStyle::SP_MessageBoxCritical: return {"dialog-error", "messagebox_critical"};
    case QStyle::SP_MessageBoxQuestion: return {"dialog-question", "help"};
    default: return {};
  }
}

namespace {

class IconKeepingStyle : public QProxyStyle {
 public:
  explicit IconKeepingStyle(QStyle* base) : QProxyStyle(base) {}

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                     const QWidget* widget) const override {
    // Only what depends on nothing but the icon asked for and the direction.
    if (option) return QProxyStyle::standardIcon(which, option, widget);
    const Qt::LayoutDirection direction =
        widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
    const int key = static_cast<int>(which) * 2 + (direction == Qt::RightToLeft ? 1 : 0);
    auto it = icons_.constFind(key);
    if (it == icons_.constEnd()) {
      const auto make = [&] { return QProxyStyle::standardIcon(which, nullptr, widget); };
      const QStringList names = ThemeNamesOf(which);
      it = icons_.insert(key, !names.isEmpty() && IconThemeLacks(names) ? WithoutIconTheme(make)
                                                                        : make());
    }
    return *it;
  }

 private:
  mutable QHash<int, QIcon> icons_;
};

}  // namespace

QStyle* StyleKeepingIcons(QStyle* base) { return new IconKeepingStyle(base); }

QIcon WithoutIconTheme(const std::function<QIcon()>& make) {
  const QStringList paths = QIcon::themeSearchPaths();
  // No folder at all would be Qt's default folders: one that is nowhere.
  QIcon::setThemeSearchPaths({":/tarven/no-icon-theme"});
  QIcon icon = make();
  QIcon::setThemeSearchPaths(paths);
  return icon;
}

}  // namespace tarven
