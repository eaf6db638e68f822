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

// Places a top-level window so that its outer frame (title bar and border
// included, where a window manager draws them) has the given size and place.
void PlaceOuter(QWidget* window, int left, int top, int width, int height, bool fixedSize);
// Called after showing such a window: once its frame is known, shrinks the
// client area so that the outer size is the one asked for.
void FitOuterFrame(QWidget* window);

}  // namespace tarven
