#include "platform/qt/QtPlatformFactory.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QStyleFactory>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "platform/DesktopFrontend.h"
#include "platform/qt/QtFrames.h"
#include "platform/qt/QtIconTheme.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtProgramIdentity.h"
#include "platform/raster/OffscreenGui.h"

namespace tarven {

bool TakesDisplayBusAddress(const std::string& address) {
  return address.rfind("unix:", 0) == 0 && address.find(';') == std::string::npos;
}

namespace {

bool nonEmpty(const char* v) { return v && *v; }

// The value of a Qt option such as "-platform NAME" on the command line.
const char* qtOption(int argc, char** argv, const char* name) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  return nullptr;
}

std::string displayName(const char* display) {
  return nonEmpty(display) ? std::string(display) : std::string("(DISPLAY is not set)");
}

// Qt ends the process (abort) when its platform cannot start, so the X
// display is tried first: no server, a bad name and a refused authorization
// all show here, and become the program's own message.
//
// The trial connection is kept until Qt has its own: a server with no other
// client resets when its last one leaves, and would refuse Qt meanwhile.
xcb_connection_t* trialConnection = nullptr;

bool xDisplayOpens(const char* display, std::string* why) {
  // The library writes the server's refusal ("Authorization required...")
  // to stderr itself: catch it for the program's one line.
  int saved = dup(STDERR_FILENO);
  int pipeFds[2] = {-1, -1};
  const bool caught = saved >= 0 && pipe2(pipeFds, O_NONBLOCK) == 0;
  if (caught) dup2(pipeFds[1], STDERR_FILENO);
  int screen = 0;
  xcb_connection_t* c = xcb_connect(display, &screen);
  const int error = xcb_connection_has_error(c);
  if (error == 0) trialConnection = c;
  else xcb_disconnect(c);
  std::string told;
  if (caught) {
    dup2(saved, STDERR_FILENO);
    close(pipeFds[1]);
    char buffer[512];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) told.append(buffer, n);
    close(pipeFds[0]);
  }
  if (saved >= 0) close(saved);
  if (error == 0) return true;
  if (why) {
    while (!told.empty() && (told.back() == '\n' || told.back() == ' ')) told.pop_back();
    if (told.find('\n') != std::string::npos) told.erase(told.find('\n'));
    const std::string reason = !told.empty()                        ? told
                               : error == XCB_CONN_CLOSED_PARSE_ERR ? "not a display name"
                               : error == XCB_CONN_CLOSED_INVALID_SCREEN
                                   ? "no such screen"
                                   : "no X server answers there";
    *why = "cannot open display " + displayName(display) + " (" + reason + ")";
  }
  return false;
}

// The style Qt chose (or the person asked for), keeping its icons.
void keepStandardIcons() {
  QStyle* base = QStyleFactory::create(QApplication::style()->name());
  if (!base) return;
  QApplication::setStyle(StyleKeepingIcons(base));
}

// With no session bus named in the environment, the D-Bus library behind
// Qt's accessibility bridge runs dbus-launch, a program of its own, to find
// the bus started for this X display (and starts one when there is none):
// about a tenth of the CPU time of a short session. The bus is named on the
// display itself, as a property of the owner of a selection named after the
// user and the machine; read it here as dbus-launch does, and leave it to
// the library when there is none.
std::string machineId() {
  for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
    std::ifstream in(path);
    std::string id;
    if (in >> id && !id.empty()) return id;
  }
  return {};
}

std::string displaySessionBus(xcb_connection_t* c) {
  const passwd* user = getpwuid(getuid());
  const std::string machine = machineId();
  if (!user || machine.empty()) return {};
  const std::string names[] = {"_DBUS_SESSION_BUS_SELECTION_" + std::string(user->pw_name) + "_" +
                                   machine,
                               "_DBUS_SESSION_BUS_ADDRESS"};
  xcb_intern_atom_cookie_t asked[2];
  for (int i = 0; i < 2; ++i)
    asked[i] = xcb_intern_atom(c, 1, static_cast<std::uint16_t>(names[i].size()), names[i].c_str());
  xcb_atom_t atoms[2] = {XCB_ATOM_NONE, XCB_ATOM_NONE};
  for (int i = 0; i < 2; ++i)
    if (xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, asked[i], nullptr)) {
      atoms[i] = r->atom;
      std::free(r);
    }
  if (atoms[0] == XCB_ATOM_NONE || atoms[1] == XCB_ATOM_NONE) return {};
  xcb_window_t owner = XCB_WINDOW_NONE;
  if (xcb_get_selection_owner_reply_t* r =
          xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atoms[0]), nullptr)) {
    owner = r->owner;
    std::free(r);
  }
  if (owner == XCB_WINDOW_NONE) return {};
  std::string address;
  if (xcb_get_property_reply_t* r = xcb_get_property_reply(
          c, xcb_get_property(c, 0, owner, atoms[1], XCB_ATOM_STRING, 0, 1024), nullptr)) {
    if (r->format == 8)
      address.assign(static_cast<const char*>(xcb_get_property_value(r)),
                     static_cast<std::size_t>(xcb_get_property_value_length(r)));
    std::free(r);
  }
  // dbus-launch stores the address with its terminating zero.
  while (!address.empty() && address.back() == '\0') address.pop_back();
  return address;
}

void nameDisplaySessionBus(xcb_connection_t* c) {
  if (!c || nonEmpty(std::getenv("DBUS_SESSION_BUS_ADDRESS"))) return;
  const std::string address = displaySessionBus(c);
  // Any client of the display can set the property. Only a socket address,
  // which is all dbus-launch writes, is taken: the bus library also knows
  // addresses that start a program, and no property may choose one.
  if (!TakesDisplayBusAddress(address)) return;
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

QtMessageHandler previousHandler = nullptr;

// The offscreen platform says on stderr, at every window shown, which window
// manager services it lacks; nobody can act on that, and it buries the
// program's own messages.
void quietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text.startsWith("This plugin does not support")) return;
  if (previousHandler) previousHandler(type, context, text);
}

// While the application starts: any other reason a platform cannot start (a
// missing plugin, a Wayland compositor that is gone) ends the program with
// its own one-line message and the status of a display that cannot be used,
// not with Qt's abort.
QStringList startupNotes;  // held until the application has started

void startupFatal(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtFatalMsg) {
    startupNotes << text;
    return;
  }
  // The first note usually says what went wrong ("Could not find the Qt
  // platform plugin ..."); the fatal message only that it did.
  const QString& said = startupNotes.isEmpty() ? text : startupNotes.first();
  QString line = said.section('\n', 0, 0).trimmed();
  std::fprintf(stderr, "predprey: cannot open the display: %s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(64);
}

// Starts the application on the display; false (with `why`) when none opens.
bool startApplication(int& argc, char** argv, std::string* why) {
  if (!QApplication::instance()) {
    const char* chosen = qtOption(argc, argv, "-platform");
    if (!chosen) chosen = std::getenv("QT_QPA_PLATFORM");
    std::string platform = nonEmpty(chosen) ? chosen : "";
    if (platform.empty()) {
      if (!nonEmpty(std::getenv("DISPLAY")) && !nonEmpty(std::getenv("WAYLAND_DISPLAY"))) {
        if (why) *why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
      }
      // Windows are placed at screen points, which Wayland does not allow:
      // on a Wayland session run on XWayland.
      platform = "xcb";
      setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    if (platform.rfind("xcb", 0) == 0) {
      const char* display = qtOption(argc, argv, "-display");
      if (!display) display = std::getenv("DISPLAY");
      if (!nonEmpty(display)) {
        if (why)
          *why = nonEmpty(chosen) ? "cannot open an X display: DISPLAY is not set"
                                  : "this Wayland session has no XWayland (DISPLAY is not "
                                    "set; QT_QPA_PLATFORM=wayland runs on Wayland itself)";
        return false;
      }
      if (!xDisplayOpens(display, why)) return false;
    }
    // Qt warns on stderr without a runtime folder.
    if (!nonEmpty(std::getenv("XDG_RUNTIME_DIR"))) {
      std::string dir = "/tmp/runtime-" + std::to_string(getuid());
      mkdir(dir.c_str(), 0700);
      setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    nameDisplaySessionBus(trialConnection);
    previousHandler = qInstallMessageHandler(startupFatal);
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    qInstallMessageHandler(previousHandler);
    // It then serves the waits for the window manager.
    if (trialConnection) KeepForFrames(std::exchange(trialConnection, nullptr));
    for (const QString& note : std::exchange(startupNotes, {})) qWarning("%s", qPrintable(note));
    KeepNumbersInTheCLocale();
    SetProgramIdentity();
    keepStandardIcons();
    if (QGuiApplication::platformName() == "offscreen")
      previousHandler = qInstallMessageHandler(quietOffscreenNotes);
  }
  return true;
}

}  // namespace

std::unique_ptr<Platform> CreateQtPlatform(int& argc, char** argv, std::unique_ptr<UserScript> user,
                                           std::string* why) {
  if (!startApplication(argc, argv, why)) return nullptr;
  return std::make_unique<QtPlatform>(std::move(user));
}

void ShowErrorBoxOutsideSession(int& argc, char** argv, const std::string& text) {
  if (!startApplication(argc, argv, nullptr)) return;
  if (QGuiApplication::platformName() == "offscreen") return;
  QMessageBox box(QMessageBox::Critical, "Error", QString::fromStdString(text), QMessageBox::Ok);
  box.setObjectName("ErrorBox");
  box.exec();
}

}  // namespace tarven

// The module's entry point (DesktopFrontendEntry), found by name when the
// program loads it.
extern "C" __attribute__((visibility("default"))) const tarven::DesktopFrontend*
tarven_desktop_frontend() {
  static const tarven::DesktopFrontend frontend{
      [](int& argc, char** argv, std::unique_ptr<tarven::UserScript> user, std::string* why) {
        return tarven::CreateQtPlatform(argc, argv, std::move(user), why);
      },
      &tarven::ShowErrorBoxOutsideSession};
  return &frontend;
}
