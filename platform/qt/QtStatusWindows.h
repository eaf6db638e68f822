#pragma once
// The status window (clock, replication, message line, OK and Interrupt) and
// the running-options window. Their handlers only call the callbacks they were
// given; the platform connects those to the run-time's WindowEvents.

#include <QPushButton>
#include <QWidget>
#include <functional>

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

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool quiet_ = false;
};

class TfPresen2 : public QWidget {
  Q_OBJECT
 public:
  TfPresen2();

  std::function<void(char)> onOption;  // 'T', 'U', 'M'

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

// Disabled captions stay readable: the style's pale grey (190 on 239) becomes
// a grey with a contrast of at least 4:1 against the window, button and edit
// backgrounds, application-wide. Windows of their own colour set theirs.
inline constexpr QRgb DisabledTextColour = 0x6E6E6E;
void UseLegibleDisabledText();

}  // namespace tarven
