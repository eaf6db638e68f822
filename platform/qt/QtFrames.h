#pragma once
// Placing top-level windows by their outer frame.
//
// A window's place and size mean its outer frame, title bar and border
// included, as desktop toolkits place their forms; a client size is the
// inside. Without a window manager there is no frame: the window is its own
// frame and goes where it is asked. With one, the frame's extents are known
// only from the window manager: asked for before the window is mapped
// (_NET_REQUEST_FRAME_EXTENTS) and read again once it is (_NET_FRAME_EXTENTS),
// and the window is moved if the frame did not land where it should. The
// extents of a kind of window (ordinary, tool, dialog) are asked for once:
// later windows of that kind are placed by them at once. Every wait for the
// window manager wakes on its events, not on a timer, and is bounded: one
// that never answers costs a fraction of a second per window, never a hang.
//
// All places and sizes here are in Qt's logical pixels (a screen scale
// factor multiplies them on the screen).

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;
struct xcb_connection_t;

namespace tarven {

// Hands over a connection to the program's X display, opened before Qt's
// own, on which the waits for the window manager are made (without one a
// connection is opened when first needed).
void KeepForFrames(xcb_connection_t* connection);

// Whether a window manager (one that says so, as EWMH asks) runs on the
// display now. Always false off X11.
bool WindowManagerRunning();

// Whether the window manager running is a tiling one (i3), which tiles
// every ordinary window that can be resized and floats only dialogs and
// windows of a fixed size.
bool TilingWindowManager();

// Shows `window` with its frame's top left corner at `frameTopLeft`. With a
// valid `outerSize` the client area is sized so that the frame has that size
// (a fixed size when `fixed`); otherwise the client keeps its size.
void ShowByFrame(QWidget* window, QPoint frameTopLeft, QSize outerSize = QSize(),
                 bool fixed = false);

// Shows a window at its place the first time, and where it was left later
// (a window moved by the user keeps its new place).
void ShowPlaced(QWidget* window, QPoint frameTopLeft, QSize outerSize = QSize(),
                bool fixed = false);

// Moves a shown window so that its frame is centred on its screen (message
// and input boxes). Nothing without a window manager: Qt centres them then.
void CentreByFrame(QWidget* window);

// Raises a shown window above the program's other windows and, with
// `focus`, makes it the active window: what the program waits on must be in
// front and take the keyboard, whatever the window manager stacked last.
void BringToFront(QWidget* window, bool focus);

// BringToFront(window, true) once the window is shown (modal dialogs, which
// are shown by their own loop).
void BringToFrontWhenShown(QWidget* window);

// The window's outer frame as it stands on the screen now.
QRect FrameGeometry(const QWidget* window);

}  // namespace tarven
