#pragma once
// Finds the frontend of the real windows: the module installed with the
// program, or one linked into the executable (the tests).

#include <string>

#include "platform/DesktopFrontend.h"

namespace tarven {

// The frontend, loaded on first use; null when it cannot be, with the reason
// in `why`.
const DesktopFrontend* LoadDesktopFrontend(std::string* why);

// A frontend linked into this executable, used instead of the module.
void UseLinkedDesktopFrontend(const DesktopFrontend* frontend);

}  // namespace tarven
