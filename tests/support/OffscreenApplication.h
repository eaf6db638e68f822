#pragma once
// The test program's Qt application on the offscreen platform, made once for
// the process by whichever suite needs it first.

#include <QApplication>
#include <cstdlib>
#include <string>

namespace tarven::test {

inline void EnsureOffscreenApplication(const char* name) {
  if (QApplication::instance()) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static std::string program;
  program = name;
  static char* argv[] = {program.data(), nullptr};
  new QApplication(argc, argv);
}

}  // namespace tarven::test
