#pragma once
// The pictures of the headless platform are drawn with real fonts, which need
// a GUI application object. This creates one on the offscreen platform when
// none exists yet.

namespace tarven {

void EnsureOffscreenGuiApplication(int& argc, char** argv);

}  // namespace tarven
