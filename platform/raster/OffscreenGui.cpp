#include "platform/raster/OffscreenGui.h"

#include <QGuiApplication>
#include <cstdlib>

namespace tarven {

void EnsureOffscreenGuiApplication(int& argc, char** argv) {
  if (QCoreApplication::instance()) return;
  // No display is needed or wanted here, whatever DISPLAY says.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

}  // namespace tarven
