#pragma once
// The pictures of the headless platform are drawn with real fonts, which need
// a GUI application object. This creates one on the offscreen platform when
// none exists yet. Texts the glyph table holds (platform/raster/GlyphTable.h)
// need none, so a headless run starts one only for a text the table lacks.

namespace tarven {

void EnsureOffscreenGuiApplication(int& argc, char** argv);

// Before a text is laid out or measured with Qt's fonts: the offscreen GUI
// application if there is no application yet, and the fonts prepared
// (PrepareRasterFonts).
void EnsureFontsCanBeDrawn();

// The process's locale from the environment, numbers in the "C" locale: what
// a run has whether or not Qt's application object is made.
void TakeLocaleFromEnvironment();

// Puts the process's numeric locale back to "C" after Qt's application
// object has set it from the environment; called by whoever creates one.
void KeepNumbersInTheCLocale();

}  // namespace tarven
