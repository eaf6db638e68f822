// The boxes' standard icons made without the icon theme's index: only where
// the theme's icon caches show it lacks them, and then the very pictures
// Qt takes after reading the index (offscreen platform, a theme of the
// test's own).

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtIconTheme.h"
#include "support/OffscreenApplication.h"

#include <unistd.h>

using namespace tarven;
namespace fs = std::filesystem;

namespace {

// GTK's icon name hash, as the cache is written with it.
std::uint32_t nameHash(const std::string& name) {
  const auto* p = reinterpret_cast<const signed char*>(name.c_str());
  std::uint32_t h = static_cast<std::uint32_t>(*p);
  if (h)
    for (++p; *p; ++p) h = (h << 5) - h + static_cast<std::uint32_t>(*p);
  return h;
}

// An icon-theme.cache (version 1.0) listing `dirs` and, for each icon name,
// the folders (indexes into `dirs`) that hold it as a PNG.
std::string gtkCache(const std::vector<std::string>& dirs,
                     const std::map<std::string, std::vector<int>>& icons) {
  std::string out(12, '\0');
  auto put16 = [&out](std::size_t at, std::uint32_t v) {
    out[at] = static_cast<char>(v >> 8);
    out[at + 1] = static_cast<char>(v);
  };
  auto put32 = [&out](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  auto grow = [&out](std::size_t n) {
    const std::size_t at = out.size();
    out.resize(at + n, '\0');
    return at;
  };
  auto text = [&](const std::string& s) {
    const std::size_t at = grow(s.size() + 1);
    out.replace(at, s.size(), s);
    return static_cast<std::uint32_t>(at);
  };
  put16(0, 1);
  put16(2, 0);
  const std::uint32_t buckets = 7;
  const std::size_t hash = grow(4 + 4 * buckets);
  put32(4, static_cast<std::uint32_t>(hash));
  put32(hash, buckets);
  for (std::uint32_t b = 0; b < buckets; ++b) put32(hash + 4 + 4 * b, 0xFFFFFFFF);
  for (const auto& [name, in] : icons) {
    const std::size_t icon = grow(12);
    const std::uint32_t nameAt = text(name);
    const std::size_t list = grow(4 + 8 * in.size());
    put32(list, static_cast<std::uint32_t>(in.size()));
    for (std::size_t i = 0; i < in.size(); ++i) {
      put16(list + 4 + 8 * i, static_cast<std::uint32_t>(in[i]));
      put16(list + 6 + 8 * i, 4);  // a .png
      put32(list + 8 + 8 * i, 0);
    }
    const std::size_t bucket = hash + 4 + 4 * (nameHash(name) % buckets);
    put32(icon, static_cast<std::uint8_t>(out[bucket]) << 24 |
                    static_cast<std::uint8_t>(out[bucket + 1]) << 16 |
                    static_cast<std::uint8_t>(out[bucket + 2]) << 8 |
                    static_cast<std::uint8_t>(out[bucket + 3]));
    put32(icon + 4, nameAt);
    put32(icon + 8, static_cast<std::uint32_t>(list));
    put32(bucket, static_cast<std::uint32_t>(icon));
  }
  const std::size_t dirList = grow(4 + 4 * dirs.size());
  put32(8, static_cast<std::uint32_t>(dirList));
  put32(dirList, static_cast<std::uint32_t>(dirs.size()));
  for (std::size_t i = 0; i < dirs.size(); ++i) put32(dirList + 4 + 4 * i, text(dirs[i]));
  return out;
}

class QtIconTheme : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::EnsureOffscreenApplication("qt-icon-theme-test"); }
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("qt-icon-theme-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    theme_ = root_ / "hicolor";
    savedPaths_ = QIcon::themeSearchPaths();
    savedTheme_ = QIcon::themeName();
    savedFallback_ = QIcon::fallbackThemeName();
    QIcon::setThemeName("hicolor");
    QIcon::setFallbackThemeName("hicolor");
  }
  void TearDown() override {
    QIcon::setThemeSearchPaths(savedPaths_);
    QIcon::setThemeName(savedTheme_);
    QIcon::setFallbackThemeName(savedFallback_);
    fs::remove_all(root_);
  }

  // The theme: an index, dialog-ok.png
  // in 16x16/actions when `withOk`, and a cache saying so, written last so
  // that it is newer than every folder.
  void writeTheme(bool withOk) {
    fs::remove_all(theme_);
    fs::create_directories(theme_ / "16x16" / "actions");
    std::ofstream(theme_ / "index.theme") << "[Icon Theme]\nName=Hicolor\n"
                                          << "Directories=16x16/actions\n\n[16x16/"
                                             "actions]\nSize=16\nContext=Actions\nType=Threshold\n";
    if (withOk) {
      QImage red(16, 16, QImage::Format_ARGB32);
      red.fill(QColor(255, 0, 0));
      ASSERT_TRUE(
          red.save(QString::fromStdString((theme_ / "16x16/actions/dialog-ok.png").string())));
    }
    std::map<std::string, std::vector<int>> icons{{"firefox", {0}}};
    if (withOk) icons["dialog-ok"] = {0};
    std::ofstream(theme_ / "icon-theme.cache", std::ios::binary)
        << gtkCache({"16x16/actions"}, icons);
    later(theme_ / "icon-theme.cache");
    QIcon::setThemeSearchPaths({QString::fromStdString(root_.string())});
  }
  // Dates the file a second after the folders, as an update of the cache
  // that follows the icons it names.
  static void later(const fs::path& file) {
    fs::last_write_time(file, fs::last_write_time(file.parent_path()) + std::chrono::seconds(1));
  }
  static QImage pictureOf(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  }
  // A standard icon as the application's style keeps it, and as the plain
  // style makes it after reading the theme's index.
  static QIcon kept(QStyle::StandardPixmap which) {
    std::unique_ptr<QStyle> style(StyleKeepingIcons(QStyleFactory::create("Fusion")));
    return style->standardIcon(which);
  }
  static QIcon asQtMakesIt(QStyle::StandardPixmap which) {
    std::unique_ptr<QStyle> style(QStyleFactory::create("Fusion"));
    return style->standardIcon(which);
  }

  fs::path root_, theme_;
  QStringList savedPaths_;
  QString savedTheme_, savedFallback_;
};

}  // namespace

TEST_F(QtIconTheme, CachesLackingTheNamesGiveQtsOwnPictures) {
  writeTheme(/*withOk=*/false);
  for (auto which :
       {QStyle::SP_DialogOkButton, QStyle::SP_DialogCancelButton, QStyle::SP_DialogYesButton,
        QStyle::SP_DialogNoButton, QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxCritical}) {
    EXPECT_TRUE(IconThemeLacks(ThemeNamesOf(which))) << which;
    const QImage ours = pictureOf(kept(which));
    EXPECT_FALSE(ours.isNull()) << which;
    EXPECT_EQ(ours, pictureOf(asQtMakesIt(which))) << which;
  }
}

TEST_F(QtIconTheme, AnIconTheThemeHasIsTakenFromTheTheme) {
  writeTheme(/*withOk=*/true);
  EXPECT_FALSE(IconThemeLacks({"dialog-ok"}));
  // Qt falls back to the name cut at its last dash: dialog-ok-apply would
  // be taken as dialog-ok.
  EXPECT_FALSE(IconThemeLacks({"dialog-ok-apply"}));
  EXPECT_TRUE(IconThemeLacks({"process-stop", "dialog-cancel"}));
  const QImage ours = pictureOf(kept(QStyle::SP_DialogOkButton));
  EXPECT_EQ(ours.pixelColor(8, 8), QColor(255, 0, 0));
  EXPECT_EQ(ours, pictureOf(asQtMakesIt(QStyle::SP_DialogOkButton)));
}

TEST_F(QtIconTheme, WhatTheCachesCannotTellIsLeftToQt) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& theme)> spoil;
  };
  const Case cases[] = {
      {"an index that inherits another theme",
       [](const fs::path& t) {
         std::ofstream(t / "index.theme") << "[Icon Theme]\n  Inherits=Adwaita\n";
         later(t / "icon-theme.cache");
       }},
      {"a folder changed after the cache",
       [](const fs::path& t) {
         fs::last_write_time(t / "16x16/actions",
                             fs::last_write_time(t / "icon-theme.cache") + std::chrono::seconds(5));
       }},
      {"a cache older than the theme folder",
       [](const fs::path& t) {
         fs::last_write_time(t,
                             fs::last_write_time(t / "icon-theme.cache") + std::chrono::seconds(5));
       }},
      {"a damaged cache",
       [](const fs::path& t) {
         fs::resize_file(t / "icon-theme.cache", 20);
         later(t / "icon-theme.cache");
       }},
      {"no cache", [](const fs::path& t) { fs::remove(t / "icon-theme.cache"); }},
  };
  for (const Case& c : cases) {
    writeTheme(/*withOk=*/false);
    ASSERT_TRUE(IconThemeLacks({"dialog-ok"})) << c.what;
    c.spoil(theme_);
    // The theme's folders changed: looked at afresh.
    QIcon::setThemeSearchPaths({QString::fromStdString(root_.string()), ":/elsewhere"});
    EXPECT_FALSE(IconThemeLacks({"dialog-ok"})) << c.what;
  }
  writeTheme(/*withOk=*/false);
  QIcon::setThemeName("Adwaita");
  EXPECT_FALSE(IconThemeLacks({"dialog-ok"})) << "another theme";
}
