/*
 * Sends a widget the press and then the release of a synthetic left click or key, each with
 * sendEvent, and skips the release when the press destroyed the widget.
 */
#include "platform/qt/QtInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace tarven {

void SendClick(QAbstractButton* button) {
  if (!button) return;
  // The guard clears itself if the press deletes the button, which the check after the press
  // relies on.
  QPointer<QAbstractButton> target(button);
  // The centre in the button's own coordinates: an 80 by 24 button is pressed at (40, 12).
  const QPointF at = QRectF(button->rect()).center();
  const QPointF global = button->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(button, &press);
  if (!target) return;  // the press closed its window
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

void SendKey(QWidget* widget, int key, const QString& text) {
  // Guards the release as in SendClick.
  QPointer<QWidget> target(widget);
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  if (!target) return;
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

}  // namespace tarven
