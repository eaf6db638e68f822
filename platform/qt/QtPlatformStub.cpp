/*
 * Provides a platform factory that never creates a platform: every call returns null and ignores
 * its arguments.
 */
#include "platform/qt/QtPlatformFactory.h"

namespace tarven {

std::unique_ptr<Platform> CreateQtPlatform(int&, char**, std::unique_ptr<ScriptedUser>) {
  return nullptr;
}

}  // namespace tarven
