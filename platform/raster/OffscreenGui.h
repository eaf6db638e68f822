#pragma once
// The pictures of the headless platform are drawn with real fonts, which need
// a GUI application object. This creates one on the offscreen platform when
// none exists yet.

namespace tarven {

void EnsureOffscreenGuiApplication(int& argc, char** argv);

// Puts the process's numeric locale back to "C" after Qt's application
// object has set it from the environment; called by whoever creates one.
void KeepNumbersInTheCLocale();

}  // namespace tarven
