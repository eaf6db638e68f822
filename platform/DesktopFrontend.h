#pragma once
// The frontend of the real windows as the program reaches it. It is a module
// of its own (loaded by app/DesktopModule.cpp): a headless or batch run then
// never maps the widget and printing libraries, whose start cost such a run
// a tenth of its time. Kept free of Qt headers.

#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/UserScript.h"

namespace tarven {

struct DesktopFrontend {
  // Null when no display can be opened; `why` then says which and why, in a
  // few words.
  std::unique_ptr<Platform> (*createPlatform)(int& argc, char** argv,
                                              std::unique_ptr<UserScript> user, std::string* why);
  // An error that ends the program outside its session, shown in a message
  // box as well (for a person who started the program from a menu).
  void (*showErrorBoxOutsideSession)(int& argc, char** argv, const std::string& text);
};

// The name of the module's one entry point, a function taking nothing and
// returning `const DesktopFrontend*`.
inline constexpr const char* DesktopFrontendEntry = "tarven_desktop_frontend";

}  // namespace tarven
