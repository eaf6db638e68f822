#pragma once
// Creates the Qt implementation of the platform. Kept free of Qt headers so
// that `main` does not need them.

#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/UserScript.h"

namespace tarven {

// Null when no display can be opened; `why` then says which and why, in a
// few words.
//
// On a Wayland session the program runs on XWayland (Qt's xcb platform),
// where windows can be placed at screen points, unless the user chose a
// platform (QT_QPA_PLATFORM, or -platform on the command line).
std::unique_ptr<Platform> CreateQtPlatform(int& argc, char** argv, std::unique_ptr<UserScript> user,
                                           std::string* why = nullptr);

// An error that ends the program outside its session (the folder taken by
// another program, a folder that cannot be made), shown in a message box as
// well, for a person who started the program from a menu and never sees its
// stderr. Does nothing where no display opens or nobody can see one (the
// offscreen platform).
void ShowErrorBoxOutsideSession(int& argc, char** argv, const std::string& text);

// Whether a session bus address read from the display (where any of its
// clients can write it) is taken: a single socket address, never one that
// starts a program.
bool TakesDisplayBusAddress(const std::string& address);

}  // namespace tarven
