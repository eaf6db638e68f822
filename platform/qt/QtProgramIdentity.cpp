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
  // The icon's sizes are compiled in (dist/icons), so a build run from its
  // folder shows the same icon as an installed one.
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addFile(QString(":/icons/predprey-%1.png").arg(size), QSize(size, size));
  QApplication::setWindowIcon(icon);
}

}  // namespace tarven
