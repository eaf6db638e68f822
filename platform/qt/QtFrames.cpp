#include "platform/qt/QtFrames.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include <xcb/xcb.h>

namespace tarven {

namespace {

using Clock = std::chrono::steady_clock;

// How long the window manager may take: to say what frame it will give a
// window, and to map a shown window in its frame. Far beyond what openbox or
// fluxbox need (a few milliseconds), and short enough that a window manager
// that never answers only slows the opening of windows.
constexpr auto ExtentsWait = std::chrono::milliseconds(250);
constexpr auto MapWait = std::chrono::milliseconds(1000);
constexpr auto PollEvery = std::chrono::milliseconds(2);

struct Extents {
  int left = 0, right = 0, top = 0, bottom = 0;  // native pixels
};

class X11 {
 public:
  static X11& get() {
    static X11 x;
    return x;
  }
  bool usable() const { return c_ != nullptr; }

  bool windowManagerRunning() {
    if (!c_) return false;
    // EWMH: the root names a window that names itself.
    auto check = windowProperty(root_, wmCheck_);
    return check && windowProperty(*check, wmCheck_) == check;
  }

  // The name the running window manager gives itself (EWMH), or "".
  std::string windowManagerName() {
    if (!c_) return {};
    auto check = windowProperty(root_, wmCheck_);
    if (!check || windowProperty(*check, wmCheck_) != check) return {};
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c_,
                               xcb_get_property(c_, 0, *check, atom("_NET_WM_NAME"),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                               nullptr);
    std::string name;
    if (r && r->format == 8)
      name.assign(static_cast<const char*>(xcb_get_property_value(r)),
                  static_cast<std::size_t>(xcb_get_property_value_length(r)));
    std::free(r);
    return name;
  }

  std::optional<Extents> extents(xcb_window_t w) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c_,
                               xcb_get_property(c_, 0, w, frameExtents_, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr);
    std::optional<Extents> e;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 16) {
      const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
      e = Extents{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                  static_cast<int>(v[3])};
    }
    std::free(r);
    return e;
  }

  // Asks the window manager for the frame it would give `w`, unmapped.
  std::optional<Extents> requestExtents(xcb_window_t w) {
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = requestFrameExtents_;
    xcb_send_event(c_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c_);
    const auto deadline = Clock::now() + ExtentsWait;
    for (;;) {
      if (auto e = extents(w)) return e;
      if (Clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(PollEvery);
    }
  }

  bool viewable(xcb_window_t w) {
    xcb_get_window_attributes_reply_t* r =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
    const bool v = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(r);
    return v;
  }

  // The client area's top left corner on the screen, native pixels.
  std::optional<QPoint> clientOrigin(xcb_window_t w) {
    xcb_translate_coordinates_reply_t* r =
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr);
    std::optional<QPoint> p;
    if (r) p = QPoint(r->dst_x, r->dst_y);
    std::free(r);
    return p;
  }

  // Asks the window manager, as a pager would (EWMH source indication 2, a
  // request on the person's behalf), to raise `w` above the other windows
  // and, with `activate`, to give it the focus. A program's own requests
  // are weighed by focus-stealing prevention, which refuses some of them
  // (xfwm4, mutter) when the program's last input was on another of its
  // windows.
  void toFront(xcb_window_t w, bool activate) {
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = activate ? activeWindow_ : restackWindow_;
    ev.data.data32[0] = 2;                 // source: a pager
    ev.data.data32[1] = XCB_CURRENT_TIME;  // restack: sibling none
    ev.data.data32[2] = activate ? 0 : XCB_STACK_MODE_ABOVE;
    xcb_send_event(c_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c_);
  }

  // Asks the window manager to move `w`'s client area to `at` (native
  // pixels), whatever Qt believes the window's place is.
  void moveClient(xcb_window_t w, QPoint at) {
    const std::uint32_t values[] = {static_cast<std::uint32_t>(at.x()),
                                    static_cast<std::uint32_t>(at.y())};
    xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(c_);
  }

  // Waits until the window manager has mapped `w` in its frame.
  std::optional<Extents> waitMapped(xcb_window_t w) {
    xcb_flush(c_);
    const auto deadline = Clock::now() + MapWait;
    for (;;) {
      if (viewable(w))
        if (auto e = extents(w)) return e;
      if (Clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(PollEvery);
    }
  }

 private:
  X11() {
    if (QGuiApplication::platformName() != "xcb") return;
    auto* app = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!app || !app->connection()) return;
    c_ = app->connection();
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    if (!it.rem) {
      c_ = nullptr;
      return;
    }
    root_ = it.data->root;
    wmCheck_ = atom("_NET_SUPPORTING_WM_CHECK");
    frameExtents_ = atom("_NET_FRAME_EXTENTS");
    requestFrameExtents_ = atom("_NET_REQUEST_FRAME_EXTENTS");
    activeWindow_ = atom("_NET_ACTIVE_WINDOW");
    restackWindow_ = atom("_NET_RESTACK_WINDOW");
  }

  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return a;
  }

  std::optional<xcb_window_t> windowProperty(xcb_window_t w, xcb_atom_t property) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
    std::optional<xcb_window_t> v;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
      v = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
    std::free(r);
    return v;
  }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t wmCheck_ = XCB_ATOM_NONE, frameExtents_ = XCB_ATOM_NONE,
             requestFrameExtents_ = XCB_ATOM_NONE, activeWindow_ = XCB_ATOM_NONE,
             restackWindow_ = XCB_ATOM_NONE;
};

xcb_window_t nativeId(const QWidget* w) { return static_cast<xcb_window_t>(w->winId()); }

qreal ratio(const QWidget* w) {
  const qreal r = w->devicePixelRatioF();
  return r > 0 ? r : 1.0;
}

// A native point between two logical ones goes to the next: a frame whose
// border is one native pixel at scale 2 then stays on the screen.
int toLogical(int native, qreal r) { return static_cast<int>(std::ceil(native / r - 1e-9)); }
int toNative(int logical, qreal r) { return static_cast<int>(std::lround(logical * r)); }

QMargins logical(const Extents& e, qreal r) {
  return QMargins(toLogical(e.left, r), toLogical(e.top, r), toLogical(e.right, r),
                  toLogical(e.bottom, r));
}

// The extents a window manager gave windows of each kind, for one that does
// not answer a request before mapping.
QMargins& knownMargins(Qt::WindowFlags flags) {
  static QMargins normal, tool, dialog;
  switch (flags & Qt::WindowType_Mask) {
    case Qt::Tool: return tool;
    case Qt::Dialog: return dialog;
    default: return normal;
  }
}

// A window manager that says it runs but maps windows without ever
// reporting their frames is not waited for a second time.
bool& silentWindowManager() {
  static bool silent = false;
  return silent;
}

void setClient(QWidget* window, const QRect& client, bool fixed) {
  if (fixed) window->setFixedSize(client.size());
  window->setGeometry(client);
}

// Moves a mapped window by what its frame lies off `frameTopLeft` (native
// pixels measured, logical applied), until it lands or the time is up.
void settle(QWidget* window, QPoint frameTopLeft, bool fixed) {
  X11& x = X11::get();
  const xcb_window_t id = nativeId(window);
  const qreal r = ratio(window);
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::optional<Extents> e = x.waitMapped(id);
    std::optional<QPoint> origin = e ? x.clientOrigin(id) : std::nullopt;
    // Mapped and still no frame reported: this one never reports (a manager
    // merely slow to map is asked again next time).
    if (!e && x.viewable(id)) silentWindowManager() = true;
    if (!e || !origin) return;
    knownMargins(window->windowFlags()) = logical(*e, r);
    // Measured on the screen's pixels: within one logical pixel is as close
    // as a scaled window can come.
    const int dx = toNative(frameTopLeft.x(), r) - (origin->x() - e->left);
    const int dy = toNative(frameTopLeft.y(), r) - (origin->y() - e->top);
    if (std::abs(dx) < r && std::abs(dy) < r) return;
    const QPoint client(toLogical(origin->x() + dx, r), toLogical(origin->y() + dy, r));
    setClient(window, QRect(client, window->size()), fixed);
    // Qt still believes the window is where it asked for it (it has not yet
    // read the window manager's answer), and would send nothing when that
    // is the place now asked for: a window manager that put the frame where
    // the client was asked for (i3) is asked again directly.
    x.moveClient(id, QPoint(origin->x() + dx, origin->y() + dy));
    // The window manager moves the frame when it gets to the request; wait
    // for the client to have moved before measuring again.
    const auto deadline = Clock::now() + MapWait;
    while (Clock::now() < deadline && x.clientOrigin(id) == origin)
      std::this_thread::sleep_for(PollEvery);
  }
}

}  // namespace

bool WindowManagerRunning() { return X11::get().usable() && X11::get().windowManagerRunning(); }

bool TilingWindowManager() { return X11::get().usable() && X11::get().windowManagerName() == "i3"; }

void ShowPlaced(QWidget* window, QPoint frameTopLeft, QSize outerSize, bool fixed) {
  if (window->property("placed").toBool()) {
    window->show();
    return;
  }
  window->setProperty("placed", true);
  ShowByFrame(window, frameTopLeft, outerSize, fixed);
}

void ShowByFrame(QWidget* window, QPoint frameTopLeft, QSize outerSize, bool fixed) {
  if (!X11::get().usable()) {
    // Offscreen: Qt's own notion of the frame, as every window had before.
    if (outerSize.isValid()) {
      if (fixed) window->setFixedSize(outerSize);
      else window->resize(outerSize);
    }
    window->move(frameTopLeft);
    window->show();
    return;
  }
  // Created before it is placed, so that Qt places the client area: the
  // frame is then added here, the same way on every window manager.
  window->winId();
  const bool wm = WindowManagerRunning() && !silentWindowManager();
  QMargins m;
  if (wm) {
    std::optional<Extents> e = X11::get().requestExtents(nativeId(window));
    m = e ? logical(*e, ratio(window)) : knownMargins(window->windowFlags());
  }
  const bool outer = outerSize.isValid();
  const auto inside = [&](const QMargins& f) {
    return outer ? QSize(std::max(1, outerSize.width() - f.left() - f.right()),
                         std::max(1, outerSize.height() - f.top() - f.bottom()))
                 : window->size();
  };
  setClient(window, QRect(frameTopLeft + QPoint(m.left(), m.top()), inside(m)), outer && fixed);
  // (With a scale factor the extents are rounded up to logical pixels; the
  // frame then lies within one logical pixel of its place.)
  window->show();
  if (!wm) return;
  settle(window, frameTopLeft, outer && fixed);
  // The frame the window got may differ from the one announced.
  const QSize got = inside(knownMargins(window->windowFlags()));
  if (outer && got != window->size()) {
    if (fixed) window->setFixedSize(got);
    else window->resize(got);
  }
}

void CentreByFrame(QWidget* window) {
  if (!WindowManagerRunning() || silentWindowManager() || !window->isVisible()) return;
  X11& x = X11::get();
  std::optional<Extents> e = x.waitMapped(nativeId(window));
  if (!e) return;
  const QMargins m = logical(*e, ratio(window));
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  const QSize outer = window->size().grownBy(m);
  const QPoint frame(area.x() + (area.width() - outer.width()) / 2,
                     area.y() + (area.height() - outer.height()) / 2);
  settle(window, frame, false);
}

void BringToFront(QWidget* window, bool focus) {
  if (!window || !window->isVisible()) return;
  if (WindowManagerRunning() && !silentWindowManager()) {
    // Only the window manager is asked: a program's own restacking request
    // makes some of them (xfwm4) move the focus along with the window.
    X11::get().toFront(nativeId(window), focus);
    return;
  }
  window->raise();
  if (focus) window->activateWindow();
}

void BringToFrontWhenShown(QWidget* window) {
  QTimer::singleShot(0, window, [window] { BringToFront(window, true); });
}

QRect FrameGeometry(const QWidget* window) {
  X11& x = X11::get();
  if (x.usable() && window->internalWinId() && window->isVisible()) {
    const xcb_window_t id = static_cast<xcb_window_t>(window->internalWinId());
    const qreal r = ratio(window);
    std::optional<QPoint> origin = x.clientOrigin(id);
    if (origin) {
      const Extents e = x.extents(id).value_or(Extents{});
      // A frame placed within a logical pixel of its place reads as placed
      // there (its client was rounded up).
      const QPoint frame(static_cast<int>(std::floor((origin->x() - e.left) / r + 1e-9)),
                         static_cast<int>(std::floor((origin->y() - e.top) / r + 1e-9)));
      const QSize outer(toLogical(e.left + e.right, r) + window->width(),
                        toLogical(e.top + e.bottom, r) + window->height());
      return QRect(frame, outer);
    }
  }
  return QRect(window->pos(), window->frameGeometry().size());
}

}  // namespace tarven
