#pragma once
// The status window (clock, replication, message line, OK and Interrupt) and
// the running-options window. Their handlers only call the callbacks they were
// given; the platform connects those to the run-time's WindowEvents.

#include <QElapsedTimer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "platform/UserScript.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace tarven {

// OK: a character key pressed while it has the focus counts as a click.
class OkButton : public QPushButton {
  Q_OBJECT
 public:
  explicit OkButton(QWidget* parent);
  std::function<void()> onCharacter;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class TfPresen1 : public QWidget {
  Q_OBJECT
 public:
  explicit TfPresen1(const QString& title);

  std::function<void()> onOK;         // OK, a key on OK, a click on the background
  std::function<void()> onInterrupt;  // Interrupt
  std::function<void()> onClose;      // the window is closing

  QLineEdit* Mensajes = nullptr;
  OkButton* Button1 = nullptr;
  QLineEdit* Repli = nullptr;
  QLineEdit* SimTime = nullptr;
  QPushButton* Interrumpir = nullptr;

  // Closing from the program (all windows close) must not report a close by
  // the user.
  void closeQuietly();

  // The narrow layout, for a screen too narrow for the whole window (a large
  // scale factor on a small screen): the name, picture and version lines on
  // the left go, and the message line, OK, the clock and Interrupt move left
  // by their width, so that all of them stay on the screen.
  static constexpr int NarrowCut = 168;
  void useNarrowLayout();
  bool narrow() const { return narrow_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool quiet_ = false;
  bool narrow_ = false;
};

class TfPresen2 : public QWidget {
  Q_OBJECT
 public:
  TfPresen2();

  std::function<void(char)> onOption;  // 'T', 'U', 'M'
  std::function<void()> onClose;       // closed by its close box

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 public:
  QRadioButton* ActivaTrace = nullptr;
  QRadioButton* SuspendTrace = nullptr;
  QRadioButton* GoToMenu = nullptr;

  QRadioButton* button(char option) const;
  void select(char option);
};

// One click, one choice. A double-click on a popup menu's item picks it with
// the first click; the second must not pick in the menu (or press the window)
// that appears next under the pointer. NoteMenuPick records a pick;
// SecondClickOfMenuPick tells whether a press at this screen point belongs to
// the double-click of the last pick.
void NoteMenuPick();
bool SecondClickOfMenuPick(const QPoint& global);

// Swallows, in the widget it filters, the press (and its release) that is
// the second click of a double-click that picked a menu item.
class SecondClickFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool swallowing_ = false;
};

class QtSession;

// The status windows' role of the Qt platform. The clock fields are
// repainted every 29 to 33 ms while a run goes on, and before each wait.
class QtStatusWindows : public StatusWindows {
 public:
  explicit QtStatusWindows(QtSession& session);
  ~QtStatusWindows() override;

  void createStatusWindows(const std::string& title) override;
  void setStatusMessage(const std::string& text) override;
  void setSimTime(const std::string& text) override;
  void setReplication(const std::string& text) override;
  void setClock(std::int32_t replication, double time) override;
  void setInterruptEnabled(bool on) override;
  void showRunningOptions(bool visible) override;
  void setRunningOptionEnabled(char option, bool enabled) override;
  void selectRunningOption(char option) override;

  // Shows the clock fields set since the last time: at once when `force`,
  // otherwise when 29 ms have passed.
  void flushClock(bool force);
  // A person's OK during the wait for OK now under way goes to the
  // transcript as the answer to `wait`; nullopt when the wait is over.
  void expectPersonOk(std::optional<InteractionInfo> wait) { personOk_ = std::move(wait); }

  // What a person does on these windows that the transcript must hold
  // beyond the answers: OK pressed while no wait for it is under way, the
  // status window closed, a running option chosen. Not called while
  // `scripted` is set (the scripted user's own clicks).
  std::function<void()> onStrayOk;
  std::function<void()> onPersonClose;
  std::function<void(char)> onPersonOption;
  // A person's click on Interrupt, and the running-options window closed by
  // a person with its close box (the run stays held in its wait).
  std::function<void()> onPersonInterrupt;
  std::function<void()> onPersonOptionsClosed;
  // Set while the scripted user clicks, or while a wait for OK processes
  // messages (a second OK there is taken by the same wait).
  bool scripted = false;
  bool inWaitForOk = false;
  // Raises the status window above the program's other windows, so that
  // its OK, message line, clock and Interrupt are uncovered; with `focus` it
  // also takes the keyboard, on OK.
  void bringToFront(bool focus);
  // How many times OK was pressed: a wait for OK after a press is a new one.
  int okCount() const { return okCount_; }
  // Closes both windows without reporting a close by the user.
  void close();

  TfPresen1* statusWindow() const { return status_.get(); }
  TfPresen2* runningOptionsWindow() const { return options_.get(); }

 private:
  QtSession& session_;
  std::unique_ptr<TfPresen1> status_;
  std::unique_ptr<TfPresen2> options_;
  std::optional<InteractionInfo> personOk_;
  std::string simTime_, replication_;
  // The clock of the last event, formatted only when the fields are shown.
  std::int32_t clockReplication_ = 0;
  double clockTime_ = 0.0;
  bool clockAsNumbers_ = false;
  bool clockDirty_ = false;
  int okCount_ = 0;
  QElapsedTimer sinceClockPaint_;
  // The texts of the clock handed on as numbers (setClock).
  void takeClockNumbers();
};

// Disabled captions stay readable: the style's pale grey (190 on 239) becomes
// a grey with a contrast of at least 4:1 against the window, button and edit
// backgrounds, application-wide. Windows of their own colour set theirs.
inline constexpr QRgb DisabledTextColour = 0x6E6E6E;
void UseLegibleDisabledText();

}  // namespace tarven
