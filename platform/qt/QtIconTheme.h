#pragma once
// The standard icons of the boxes' buttons (OK, Cancel, Yes, No) and of
// the message boxes: made once, and without reading the icon theme's index
// where the theme's icon caches show it has none of them.
//
// Qt's style looks for each standard icon in the icon theme first, by one
// or two names, and takes its own picture when the theme has none. The
// first look reads the theme's whole index (hicolor's has about 3,800
// lines), some 8 ms of a session that shows a box, for icons the theme
// usually lacks. Where each theme folder has a valid icon cache (the one
// GTK keeps, which Qt reads too) that names none of them, the index can
// tell nothing more: Qt's own picture is taken at once.

#include <QIcon>
#include <QStringList>
#include <QStyle>
#include <functional>

namespace tarven {

// Whether the icon theme Qt looks in now has no icon of any of `names`, nor
// of the shorter names Qt falls back to (cut at each dash from the end),
// as the theme folders' icon caches show. False where that cannot be told
// from the caches alone: a theme other than hicolor, a theme folder without
// a valid cache, an index that names a theme to inherit from.
bool IconThemeLacks(const QStringList& names);

// The names Qt looks for in the icon theme for `which`; empty for the
// standard icons not listed here (Qt then always looks in the theme).
QStringList ThemeNamesOf(QStyle::StandardPixmap which);

// `base` (which it takes over) keeping the standard icons it has made. The
// buttons of every message and input box carry them, and a style makes
// each anew at every box: a few milliseconds a box, the same icon every
// time.
QStyle* StyleKeepingIcons(QStyle* base);

// What `make` makes with no icon theme in Qt's sight (no folder to look
// in): Qt's own pictures, as for a theme that lacks the icons asked for.
QIcon WithoutIconTheme(const std::function<QIcon()>& make);

}  // namespace tarven
