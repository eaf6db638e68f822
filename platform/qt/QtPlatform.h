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
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "platform/UserScript.h"
#include "platform/qt/QtGraphicWindows.h"

class QSocketNotifier;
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

// With --transcript, what a person does that changes the run is written
// too, where it happened, so that the transcript replays the session: the
// answers, OK pressed while nothing waited for it, each Interrupt with its
// choice (at the node activation's poll that took it), the graphics dialog's
// controls, Save As of consoles and graphs, repaints the window system asked
// for, the status window closed, a signal that ended the program, and the
// screen's size. A person's picks that would act in the middle of a drawing
// (Save As, a console's menu, a repaint) wait for the drawing to end.
class QtPlatform : public Platform {
 public:
  // `personAtDisplay`: a person answers what the script leaves open even on
  // the offscreen platform (tests that play the person in-process).
  explicit QtPlatform(std::unique_ptr<UserScript> user, bool personAtDisplay = false);
  ~QtPlatform() override;

  UserScript& user();

  void setEvents(WindowEvents events) override;
  void pump(PumpPoint point) override;
  void skipPump(PumpPoint point) override;
  void waitForEvents(WaitKind kind) override;
  void programEnds(int status) override;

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
  // The program's windows that are shown, in the order F6 visits them: the
  // status window, the running options, the graphics dialog, the consoles,
  // the graphs by number.
  std::vector<QWidget*> windowsInTurn() const;
  // F6 (Shift+F6 backwards) moves the keyboard to the next of them: the
  // way to a console's or a graph's menu, and back to OK, without a mouse
  // or the window manager's keys.
  void keyboardToNextWindow(bool backwards);

 private:
  // The three waits of waitForEvents; each says whether it answered.
  bool waitForOk(bool& abandoned);
  bool waitForOption();
  bool waitForDialog(bool& abandoned);
  // The deeds due at this pass; true when there were any.
  bool performDeeds(PumpPoint point);
  // All deeds due at a wait (one may bring the next to the script's head).
  void settleDeeds();
  void performConsoleDeeds();
  void pickInConsole(const Deed& deed);
  void processEvents(bool wait);
  // A frequent point at which something waits for a pass (a deed of the
  // script, a picture or console waiting, a person's choice, an error).
  [[gnu::noinline]] void passWithDeeds(PumpPoint point);
  // A pass that asks the window system (pump, and skipPump once a
  // millisecond has passed since the last one).
  void ask(PumpPoint point);
  // The graphics dialog, made on first use.
  QtGraphicsDialog& dialog();
  // The repaints asked for during a drawing, at the first point outside one.
  void repaintIfAsked(PumpPoint point);
  // What a person did in the graphics dialog, written as one round.
  void recordPersonDialog();

  std::unique_ptr<QtSession> session_;
  UserScript& script_;  // the session's, reached at every point of a run
  bool performingDeeds_ = false;
  // A person's running option, chosen during a run, may wait for the next
  // activation's poll to be written.
  bool choiceMade_ = false;
  // The status window was brought to the front for the wait for OK that
  // began after OK had been pressed this many times: once per wait, not in
  // every round of it, so that a person who turns to another window while
  // the program waits (a graph's File menu) keeps it.
  int okCountInFront_ = -1;
  // The program's active window when its last box or menu opened.
  QPointer<QWidget> activeBeforeBox_;
  bool okPressedByDeed_ = false;
  bool signalled_ = false;  // a `signal` deed was done
  char pendingOption_ = ' ';
  int pendingOptionLine_ = 0;
  std::vector<Deed> consoleDeeds_;
  std::unique_ptr<QSocketNotifier> wakeUps_;  // the wake-up pipe (WakeUpFd)
  std::unique_ptr<QTimer> heartbeat_;         // without one
  std::unique_ptr<QObject> windowKeys_;       // F6 in any of the program's windows
  QElapsedTimer sinceGraphicsFlush_;
  QElapsedTimer sinceDrawingPump_;
  // When the window system was last asked (coarse milliseconds), and the
  // frequent points left before skipPump reads the clock again.
  static constexpr int ClockEvery = 16;
  std::int64_t lastAsked_ = 0;
  int untilClock_ = 1;

  std::unique_ptr<QtGraphicWindows> graphics_;
  std::unique_ptr<QtGraphicsDialog> dialog_;
  std::unique_ptr<QtDialogs> dialogs_;
  std::unique_ptr<QtStatusWindows> status_;
  std::unique_ptr<QtConsoleWindows> consoles_;
  std::function<void(const Answer&)> graphicsDialogDriver_;
};

}  // namespace tarven
