#pragma once
// Tells Qt and the desktop who the program is.

namespace tarven {

// The application's name and version, the desktop entry it belongs to (how a
// task bar or a Wayland compositor finds its name and icon) and the icon of
// every window. Call right after the QApplication is made.
void SetProgramIdentity();

}  // namespace tarven
