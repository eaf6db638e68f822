// The test programs link the frontend of the real windows in; the program
// itself loads it as a module beside it.

#include "app/DesktopModule.h"

extern "C" const tarven::DesktopFrontend* tarven_desktop_frontend();

namespace {

const bool linkedIn = (tarven::UseLinkedDesktopFrontend(tarven_desktop_frontend()), true);

}  // namespace
