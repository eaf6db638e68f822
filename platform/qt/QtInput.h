#pragma once
// The scripted user's hands on the real widgets: a left click and a key
// press, delivered to a widget as the window system delivers them (press,
// then release). The shipped program presses its own widgets with these,
// not with a test library.

#include <QString>
#include <Qt>

class QAbstractButton;
class QWidget;

namespace tarven {

// A left click in the middle of a button. A disabled button takes none.
void SendClick(QAbstractButton* button);

// A key pressed and released on a widget; `text` is the character it types
// (none for keys such as arrows). The release is not sent when the press
// destroyed the widget.
void SendKey(QWidget* widget, int key, const QString& text = QString());

}  // namespace tarven
