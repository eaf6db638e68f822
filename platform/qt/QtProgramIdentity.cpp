#include "platform/qt/QtProgramIdentity.h"

#include <QApplication>
#include <QIcon>

#ifndef TARVEN_VERSION
#define TARVEN_VERSION "0"
#endif

namespace tarven {

void SetProgramIdentity() {
  QApplication::setApplicationName("predprey");
  QApplication::setApplicationVersion(TARVEN_VERSION);
  QGuiApplication::setDesktopFileName("predprey");
  // The small sizes a title bar and a task list show are compiled in
  // (dist/icons), so a build run from its folder shows the same icon as an
  // installed one. The large ones come from the desktop entry and the icon
  // theme, where a launcher or switcher looks for them: set here, every
  // window would send them all (some 360 KB) to the X server when it opens.
  QIcon icon;
  for (int size : {16, 24, 32, 48})
    icon.addFile(QString(":/icons/predprey-%1.png").arg(size), QSize(size, size));
  QApplication::setWindowIcon(icon);
}

}  // namespace tarven
