#include "platform/qt/QtFrames.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <poll.h>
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
// Without a connection of its own to wait on (one could not be opened), a
// wait looks again at this pace.
constexpr auto PollEvery = std::chrono::milliseconds(2);

// A connection of the program's own to the X server, on which it waits for
// what the window manager does to a window: the window manager's property
// changes (its frame extents), the map, and every move of the window or its
// frame. Qt reads its own connection's events in a thread of its own and
// hands them on only when the program processes messages; a second client
// selects its own events on the same windows and can wait for them without
// processing anything of Qt's. A wait thus wakes when the window manager has
// acted, not every few milliseconds, and processes no window messages.
class Watch {
 public:
  // Takes `c` over, or connects to the display of DISPLAY without one.
  explicit Watch(xcb_connection_t* c) {
    c_ = c ? c : xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c_)) {
      xcb_disconnect(c_);
      c_ = nullptr;
      return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    if (!it.rem) {
      xcb_disconnect(c_);
      c_ = nullptr;
      return;
    }
    root_ = it.data->root;
  }
  ~Watch() {
    if (c_) xcb_disconnect(c_);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  xcb_connection_t* connection() const { return c_; }

  // Watches `w` (the window manager's check window) for its destruction,
  // which the window manager's end or replacement brings. The request is
  // sent before the caller reads anything of the window through this
  // connection, so a destruction after that read always brings an event.
  void watchDestruction(xcb_window_t w) {
    destroyed_ = false;
    watched_ = w;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
  }
  // Whether the watched window was destroyed (as far as the events that
  // have come so far tell: reading them sends nothing to the server).
  bool watchedDestroyed() {
    drain();
    return destroyed_;
  }

  // Events of `w` (its properties, its map and its moves) and of every
  // top-level window (a frame moved or mapped) reach this connection while
  // a Scope lives; none are asked for between waits.
  class Scope {
   public:
    Scope(Watch& watch, xcb_window_t w) : watch_(watch), w_(w) {
      select(w_, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
      select(watch_.root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
      watch_.drain();
    }
    ~Scope() {
      select(w_, XCB_EVENT_MASK_NO_EVENT);
      select(watch_.root_, XCB_EVENT_MASK_NO_EVENT);
      xcb_flush(watch_.c_);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    void select(xcb_window_t w, std::uint32_t mask) {
      xcb_change_window_attributes(watch_.c_, w, XCB_CW_EVENT_MASK, &mask);
    }
    Watch& watch_;
    xcb_window_t w_;
  };

  // Waits until `ready()` (whose requests go through this connection, after
  // the events were selected: a change it does not see yet brings an event)
  // or the deadline; false at the deadline.
  template <class Ready>
  bool until(Ready&& ready, Clock::time_point deadline) {
    for (;;) {
      if (ready()) return true;
      if (drain()) continue;  // came while `ready` asked
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
      if (xcb_connection_has_error(c_)) return false;
      drain();
    }
  }

 private:
  // Throws away the events that came; whether any did.
  bool drain() {
    bool any = false;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
      if ((e->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
          reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window == watched_)
        destroyed_ = true;
      std::free(e);
      any = true;
    }
    return any;
  }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_window_t watched_ = XCB_WINDOW_NONE;
  bool destroyed_ = false;
};

// The program's trial connection, kept for the watch (see KeepForFrames).
xcb_connection_t*& keptConnection() {
  static xcb_connection_t* c = nullptr;
  return c;
}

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

  // Asked before every window is placed and every box or window brought to
  // the front: two round trips to the server each time. A window manager
  // found running is taken to run until its check window is destroyed (it
  // ended, or another replaced it), which the watch's connection hears of
  // without asking; one not found is looked for again at every call.
  bool windowManagerRunning() {
    if (!c_) return false;
    Watch* watch = this->watch();
    if (!watch) return managerCheck(c_).has_value();
    if (managerKnown_ && !watch->watchedDestroyed()) return true;
    managerKnown_ = false;
    xcb_connection_t* c = watch->connection();
    auto check = windowProperty(c, root_, wmCheck_);
    if (!check) return false;
    watch->watchDestruction(*check);
    managerKnown_ = windowProperty(c, *check, wmCheck_) == check;
    return managerKnown_;
  }

  // The name the running window manager gives itself (EWMH), or "".
  std::string windowManagerName() {
    if (!c_) return {};
    auto check = managerCheck(c_);
    if (!check) return {};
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

  std::optional<Extents> extents(xcb_window_t w) { return extents(c_, w); }
  std::optional<Extents> extents(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, frameExtents_, XCB_ATOM_CARDINAL, 0, 4),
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
    std::optional<Extents> e;
    wait(
        w, ExtentsWait,
        [&] {
          xcb_client_message_event_t ev;
          std::memset(&ev, 0, sizeof ev);
          ev.response_type = XCB_CLIENT_MESSAGE;
          ev.format = 32;
          ev.window = w;
          ev.type = requestFrameExtents_;
          xcb_send_event(c_, 0, root_,
                         XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                         reinterpret_cast<const char*>(&ev));
        },
        [&](xcb_connection_t* c) { return bool(e = extents(c, w)); });
    return e;
  }

  bool viewable(xcb_window_t w) { return viewable(c_, w); }
  bool viewable(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_window_attributes_reply_t* r =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool v = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(r);
    return v;
  }

  // The client area's top left corner on the screen, native pixels.
  std::optional<QPoint> clientOrigin(xcb_window_t w) { return clientOrigin(c_, w); }
  std::optional<QPoint> clientOrigin(xcb_connection_t* c, xcb_window_t w) {
    xcb_translate_coordinates_reply_t* r =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root_, 0, 0), nullptr);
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
    std::optional<Extents> e;
    wait(
        w, MapWait, [] {},
        [&](xcb_connection_t* c) { return viewable(c, w) && bool(e = extents(c, w)); });
    return e;
  }

  // Moves `w`'s client area (see moveClient) and waits until it is no
  // longer at `from`.
  void moveAndWait(xcb_window_t w, QPoint to, QPoint from) {
    wait(
        w, MapWait, [&] { moveClient(w, to); },
        [&](xcb_connection_t* c) { return clientOrigin(c, w) != from; });
  }

  // Does `act` (requests on Qt's connection), then waits until `ready`
  // (asked on the watch's connection) or `within` has passed. The events are
  // selected before `act`, so whatever the window manager does after it
  // wakes the wait.
  template <class Act, class Ready>
  void wait(xcb_window_t w, Clock::duration within, Act&& act, Ready&& ready) {
    const auto deadline = Clock::now() + within;
    if (Watch* watch = this->watch()) {
      Watch::Scope scope(*watch, w);
      act();
      xcb_flush(c_);
      watch->until([&] { return ready(watch->connection()); }, deadline);
      return;
    }
    act();
    xcb_flush(c_);
    while (!ready(c_) && Clock::now() < deadline) std::this_thread::sleep_for(PollEvery);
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

  // EWMH: the root names a window that names itself while a window manager
  // runs.
  std::optional<xcb_window_t> managerCheck(xcb_connection_t* c) {
    auto check = windowProperty(c, root_, wmCheck_);
    if (!check || windowProperty(c, *check, wmCheck_) != check) return std::nullopt;
    return check;
  }

  std::optional<xcb_window_t> windowProperty(xcb_connection_t* c, xcb_window_t w,
                                             xcb_atom_t property) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
                               nullptr);
    std::optional<xcb_window_t> v;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
      v = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
    std::free(r);
    return v;
  }

  Watch* watch() {
    if (!watchTried_) {
      watchTried_ = true;
      watch_ = std::make_unique<Watch>(std::exchange(keptConnection(), nullptr));
      if (!watch_->connection()) watch_.reset();
    }
    return watch_.get();
  }

  xcb_connection_t* c_ = nullptr;
  std::unique_ptr<Watch> watch_;
  bool watchTried_ = false;
  bool managerKnown_ = false;  // a window manager runs (see windowManagerRunning)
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

// The extents the window manager gave windows of each kind: a later window
// of the kind is placed by them without asking (and moved, as any window,
// should its frame differ), and so is every window of a window manager that
// does not answer a request before mapping.
std::optional<QMargins>& learntMargins(Qt::WindowFlags flags) {
  static std::optional<QMargins> normal, tool, dialog;
  switch (flags & Qt::WindowType_Mask) {
    case Qt::Tool: return tool;
    case Qt::Dialog: return dialog;
    default: return normal;
  }
}

QMargins knownMargins(Qt::WindowFlags flags) { return learntMargins(flags).value_or(QMargins()); }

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
    learntMargins(window->windowFlags()) = logical(*e, r);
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
    // The window manager moves the frame when it gets to the request; wait
    // for the client to have moved before measuring again.
    x.moveAndWait(id, QPoint(origin->x() + dx, origin->y() + dy), *origin);
  }
}

}  // namespace

void KeepForFrames(xcb_connection_t* connection) {
  if (xcb_connection_t* before = std::exchange(keptConnection(), connection))
    xcb_disconnect(before);
}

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
    if (const auto& learnt = learntMargins(window->windowFlags())) {
      m = *learnt;
    } else {
      std::optional<Extents> e = X11::get().requestExtents(nativeId(window));
      m = e ? logical(*e, ratio(window)) : knownMargins(window->windowFlags());
    }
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
