#pragma once
// The desktop platform on Qt Widgets.
//
// One thread and no standing event loop: the run time calls `pump` and
// `waitForEvents` at its own points, and window handlers only call the
// WindowEvents handlers, which leave flags behind. Modal dialogs and popup
// menus run their own loops (exec) while the program waits for them.
//
// The scripted user drives the real widgets: at each wait it acts on the
// window that waits (clicks OK, picks a menu item with the keyboard, types
// into an input box...). When the script has run out a person at the display
// takes over; on the offscreen platform, where nobody can, every wait takes
// the same default as on the headless platform.
//
// The platform is its message processing and the scripted user's deeds; the
// windows are its roles (QtStatusWindows, QtDialogs, QtConsoleWindows,
// QtGraphicWindows, QtGraphicsDialog), which share one QtSession.

#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "platform/ScriptedUser.h"
#include "platform/qt/QtGraphicWindows.h"

class QTimer;

namespace tarven {

class TfPresen1;
class TfPresen2;
class TForm1;
class QtConsoleWindows;
class QtDialogs;
class QtGraphicsDialog;
class QtSession;
class QtStatusWindows;

class QtPlatform : public Platform {
 public:
  explicit QtPlatform(std::unique_ptr<ScriptedUser> user);
  ~QtPlatform() override;

  ScriptedUser& user();

  void setEvents(WindowEvents events) override;
  void pump(PumpPoint point) override;
  void skipPump(PumpPoint point) override;
  void waitForEvents(WaitKind kind) override;

  int screenWidth() const override;
  int screenHeight() const override;
  void closeAllWindows() override;

  StatusWindows& status() override;
  ModalDialogs& dialogs() override;
  ConsoleWindows& consoles() override;
  QtGraphicWindows& graphicWindows() override { return *graphics_; }
  GraphicsDialogView* graphicsDialogView() override;

  // The graphics dialog's own view applies a scripted "dialog" answer.
  void setGraphicsDialogDriver(std::function<void(const Answer&)> driver) {
    graphicsDialogDriver_ = std::move(driver);
  }

  // What tests and benchmarks can look at.
  TfPresen1* statusWindow() const;
  TfPresen2* runningOptionsWindow() const;
  TForm1* console(ConsoleId id) const;
  // Characters a console holds at most (PREDPREY_CONSOLE_CAPACITY).
  std::size_t consoleCapacity() const;
  // Nobody can answer a wait in person (offscreen platform).
  bool unattended() const;
  // Repaints the clock fields and graphic windows now.
  void flushDisplay();

 private:
  void performDeeds(PumpPoint point);
  void performConsoleDeeds();
  void processEvents(bool wait);

  std::unique_ptr<QtSession> session_;
  bool performingDeeds_ = false;
  char pendingOption_ = ' ';
  int pendingOptionLine_ = 0;
  std::vector<Deed> consoleDeeds_;
  std::unique_ptr<QTimer> heartbeat_;
  QElapsedTimer sinceGraphicsFlush_;
  QElapsedTimer sinceDrawingPump_;

  std::unique_ptr<QtGraphicWindows> graphics_;
  std::unique_ptr<QtGraphicsDialog> dialog_;
  std::unique_ptr<QtDialogs> dialogs_;
  std::unique_ptr<QtStatusWindows> status_;
  std::unique_ptr<QtConsoleWindows> consoles_;
  std::function<void(const Answer&)> graphicsDialogDriver_;
};

}  // namespace tarven
