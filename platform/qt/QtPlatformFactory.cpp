#include "platform/qt/QtPlatformFactory.h"

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/qt/QtPlatform.h"
#include "platform/raster/OffscreenGui.h"
#include "platform/qt/QtProgramIdentity.h"

namespace tarven {

namespace {

bool nonEmpty(const char* v) { return v && *v; }

// Whether the local X server of DISPLAY (":N" or ":N.S") takes connections.
// Qt ends the process when it cannot open its display, so ask first.
bool localXServerAnswers(const std::string& display) {
  if (display.empty() || display[0] != ':') return true;  // remote: let Qt try
  std::string number = display.substr(1, display.find('.') == std::string::npos
                                             ? std::string::npos
                                             : display.find('.') - 1);
  std::string path = "/tmp/.X11-unix/X" + number;
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (!ok) {
    // The server may listen on the abstract name only.
    sockaddr_un abstract{};
    abstract.sun_family = AF_UNIX;
    std::strncpy(abstract.sun_path + 1, path.c_str(), sizeof abstract.sun_path - 2);
    socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    ok = connect(fd, reinterpret_cast<sockaddr*>(&abstract), len) == 0;
  }
  close(fd);
  return ok;
}

bool displayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (nonEmpty(platform)) {
    std::string p = platform;
    // Platforms that need no display server.
    if (p.rfind("offscreen", 0) == 0 || p.rfind("minimal", 0) == 0 || p.rfind("vnc", 0) == 0)
      return true;
    if (p.rfind("wayland", 0) == 0) return nonEmpty(std::getenv("WAYLAND_DISPLAY"));
  }
  if (nonEmpty(std::getenv("DISPLAY"))) return localXServerAnswers(std::getenv("DISPLAY"));
  return nonEmpty(std::getenv("WAYLAND_DISPLAY"));
}

QtMessageHandler previousHandler = nullptr;

// The offscreen platform says on stderr, at every window shown, which window
// manager services it lacks; nobody can act on that, and it buries the
// program's own messages.
void quietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text.startsWith("This plugin does not support")) return;
  if (previousHandler) previousHandler(type, context, text);
}

}  // namespace

std::unique_ptr<Platform> CreateQtPlatform(int& argc, char** argv,
                                           std::unique_ptr<ScriptedUser> user) {
  if (!QApplication::instance()) {
    if (!displayAvailable()) return nullptr;
    // Qt warns on stderr without a runtime folder.
    if (!nonEmpty(std::getenv("XDG_RUNTIME_DIR"))) {
      std::string dir = "/tmp/runtime-" + std::to_string(getuid());
      mkdir(dir.c_str(), 0700);
      setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    KeepNumbersInTheCLocale();
    SetProgramIdentity();
    if (QGuiApplication::platformName() == "offscreen")
      previousHandler = qInstallMessageHandler(quietOffscreenNotes);
  }
  return std::make_unique<QtPlatform>(std::move(user));
}

}  // namespace tarven
