#pragma once
// Creates the Qt implementation of the platform. Kept free of Qt headers so
// that `main` does not need them.

#include <memory>

#include "platform/Platform.h"
#include "platform/ScriptedUser.h"

namespace tarven {

// Null when no display can be opened.
std::unique_ptr<Platform> CreateQtPlatform(int& argc, char** argv,
                                           std::unique_ptr<ScriptedUser> user);

}  // namespace tarven
