#include "platform/raster/OffscreenGui.h"

#include "platform/raster/RasterSurface.h"

#include <QGuiApplication>
#include <clocale>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace tarven {

void KeepNumbersInTheCLocale() {
  // Qt's application object sets the process locale from the environment.
  // Numbers must be written and read with a point whatever LANG says: the
  // program's own code does not use the C library's locale-dependent number
  // functions, but libraries it calls may, so the numeric category goes back
  // to "C" (the others stay, for the file names' character set).
  std::setlocale(LC_NUMERIC, "C");
}

void TakeLocaleFromEnvironment() {
  // As Qt's application object sets it.
  std::setlocale(LC_ALL, "");
  KeepNumbersInTheCLocale();
}

void EnsureFontsCanBeDrawn() {
  if (QCoreApplication::instance()) return;
  static char name[] = "predprey";
  static char* argv[] = {name, nullptr};
  int argc = 1;
  EnsureOffscreenGuiApplication(argc, argv);
  PrepareRasterFonts();
}

void EnsureOffscreenGuiApplication(int& argc, char** argv) {
  if (QCoreApplication::instance()) return;
  // No display is needed or wanted here, whatever DISPLAY says.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt complains on stderr without a runtime folder; a batch run's stderr
  // should carry only the program's own messages.
  if (!std::getenv("XDG_RUNTIME_DIR")) {
    std::string dir = "/tmp/runtime-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
  // Only the program's name: a "-platform" meant for the desktop program
  // must not take this one onto a display.
  static char name[] = "predprey";
  static int ownArgc = 1;
  static char* ownArgv[] = {argc > 0 && argv[0] ? argv[0] : name, nullptr};
  static QGuiApplication* app = new QGuiApplication(ownArgc, ownArgv);
  (void)app;
  // The platform plugin is loaded now, and nothing else of Qt's plugins is
  // needed here: pictures are BMP (written by the program) and PNG (built
  // into QtGui). Without this the first PNG written would load and look into
  // every image format plugin installed (GIF, ICO, JPEG and their libraries).
  QCoreApplication::setLibraryPaths({});
  KeepNumbersInTheCLocale();
}

}  // namespace tarven
