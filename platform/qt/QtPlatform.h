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
// A ScriptError never travels through Qt's frames: where one arises inside a
// handler or a timer it is kept, the program is asked to end (as if the status
// window had been closed), and the outermost platform call rethrows it once
// Qt has returned.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <array>
#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "platform/ScriptedUser.h"

class QMenu;
class QPrinter;
class QTimer;
class QWidget;

namespace tarven {

class TfPresen1;
class TfPresen2;
class TForm1;
class QtGraphicWindows;
class QtGraphicsDialog;

class QtPlatform : public Platform {
 public:
  explicit QtPlatform(std::unique_ptr<ScriptedUser> user);
  ~QtPlatform() override;

  ScriptedUser& user() { return *user_; }

  void setEvents(WindowEvents events) override { events_ = std::move(events); }
  void pump(PumpPoint point) override;
  void skipPump(PumpPoint point) override;
  void waitForEvents(WaitKind kind) override;

  int screenWidth() const override;
  int screenHeight() const override;

  void createStatusWindows(const std::string& title) override;
  void setStatusMessage(const std::string& text) override;
  void setSimTime(const std::string& text) override;
  void setReplication(const std::string& text) override;
  void setInterruptEnabled(bool on) override;
  void showRunningOptions(bool visible) override;
  void setRunningOptionEnabled(char option, bool enabled) override;
  void selectRunningOption(char option) override;
  void closeAllWindows() override;

  MessageResult messageBox(MessageKind kind, const std::string& text,
                           MessageButtons buttons) override;
  std::string inputBox(const std::string& caption, const std::string& prompt,
                       const std::string& defaultText) override;
  int popupMenu(int kind, const std::vector<PopupItem>& items, int x, int y) override;
  std::optional<std::string> openFileDialog(const std::string& caption) override;
  std::optional<std::string> saveFileDialog(const std::string& caption) override;
  std::optional<std::uint32_t> colorDialog(std::uint32_t initial) override;

  void createConsole(ConsoleId id, const std::string& caption,
                     const ConsoleGeometry& geometry) override;
  void showConsole(ConsoleId id) override;
  bool setConsoleText(ConsoleId id, const std::vector<std::string>& lines) override;
  void scrollConsoleToEnd(ConsoleId id) override;
  std::vector<std::string> consoleText(ConsoleId id) const override;
  bool consoleVisible(ConsoleId id) const override;

  int openGraphicWindow(int width, int height, const std::string& caption, int left,
                        int top) override;
  void closeGraphicWindow(int handle) override;
  GraphicSurface& graphicSurface(int handle) override;
  void setPaintHandler(int handle, std::function<void()> handler) override;
  void markDirty(int handle, int x, int y, int w, int h) override;
  ConsoleGeometry graphicWindowGeometry(int handle) const override;
  void setGraphicInputEnabled(int handle, bool enabled) override;
  GraphicsDialogView* graphicsDialogView() override;
  void activateGraphicWindow(int handle) override;

  // The graphics dialog's own view applies a scripted "dialog" answer.
  void setGraphicsDialogDriver(std::function<void(const Answer&)> driver) {
    graphicsDialogDriver_ = std::move(driver);
  }

  // What tests and benchmarks can look at.
  TfPresen1* statusWindow() const { return status_.get(); }
  TfPresen2* runningOptionsWindow() const { return options_.get(); }
  TForm1* console(ConsoleId id) const { return consoles_[static_cast<int>(id)].get(); }
  // Characters a console holds at most (PREDPREY_CONSOLE_CAPACITY).
  std::size_t consoleCapacity() const override { return consoleCapacity_; }
  // Nobody can answer a wait in person (offscreen platform).
  bool unattended() const { return unattended_; }
  // Repaints the clock fields and graphic windows now.
  void flushDisplay();
  QtGraphicWindows& graphicWindows() { return *graphics_; }

 private:
  // The answer for an interaction: the script's, else the default when nobody
  // is at the display, else nullopt (a person answers). Throws ScriptError
  // when called outside Qt's frames; inside them it keeps the error, asks the
  // program to end and sets `abandoned`.
  std::optional<Answer> decide(const InteractionInfo& info, bool& abandoned);
  void fail(std::exception_ptr error);
  void rethrowPending();
  void performDeeds(PumpPoint point);
  // The program is ending: by an error, a deed or a person closing the
  // status window, or a signal. Waits then take no answer.
  bool endingNow() const;
  void performConsoleDeeds();
  void processEvents(bool wait);
  void flushClock(bool force);
  // Schedules `act` on the modal window or popup `target` once it is open.
  // The timer lives as long as the caller keeps it (until exec returns).
  std::unique_ptr<QTimer> driveWhenOpen(QWidget* target, bool popup, std::function<void()> act);
  std::optional<std::string> fileDialog(const std::string& caption, bool save);
  bool printDialog(QPrinter& printer, const std::string& consoleCaption);
  QMenu* menu(int kind, const std::vector<PopupItem>& items);

  std::unique_ptr<ScriptedUser> user_;
  WindowEvents events_;
  bool unattended_ = false;
  int depth_ = 0;  // Qt frames (event processing, modal loops, clicks) below us
  std::exception_ptr pendingError_;
  bool ending_ = false;
  bool performingDeeds_ = false;
  char pendingOption_ = ' ';
  int pendingOptionLine_ = 0;
  std::vector<Deed> consoleDeeds_;
  std::optional<InteractionInfo> personOk_;  // a wait for OK that a person answers

  std::unique_ptr<TfPresen1> status_;
  std::unique_ptr<TfPresen2> options_;
  std::unique_ptr<QWidget> menuForm_;  // TMenuForm: holds the popup menus, never shown
  std::map<int, QMenu*> menus_;
  std::array<std::unique_ptr<TForm1>, 3> consoles_;
  std::array<ConsoleGeometry, 3> consoleGeometry_{};  // outer frames, shown there first
  std::size_t consoleCapacity_ = 8'000'000;
  std::unique_ptr<QTimer> heartbeat_;

  // The clock fields are repainted every 29 to 33 ms while a run goes on, and
  // before each wait.
  std::string simTime_, replication_;
  bool clockDirty_ = false;
  QElapsedTimer sinceClockPaint_;
  QElapsedTimer sinceGraphicsFlush_;
  QElapsedTimer sinceDrawingPump_;

  std::unique_ptr<QtGraphicWindows> graphics_;
  std::unique_ptr<QtGraphicsDialog> dialog_;
  std::function<void(const Answer&)> graphicsDialogDriver_;
};

}  // namespace tarven
