#include "platform/qt/QtDialogs.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "platform/GraphicSurface.h"
#include "platform/qt/QtFrames.h"
#include "platform/qt/QtInput.h"
#include "platform/qt/QtSession.h"
#include "platform/qt/QtStatusWindows.h"

namespace tarven {

namespace {

QAbstractButton* dialogButton(QWidget* dialog, QDialogButtonBox::StandardButton which) {
  for (auto* box : dialog->findChildren<QDialogButtonBox*>())
    if (QPushButton* b = box->button(which)) return b;
  return nullptr;
}

// The accepting button of a dialog whatever it is called ("OK", "Print"...).
QAbstractButton* acceptButton(QWidget* dialog) {
  for (auto* box : dialog->findChildren<QDialogButtonBox*>())
    for (QAbstractButton* b : box->buttons())
      if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) return b;
  return nullptr;
}

// Message and input boxes are centred on the screen by their frames; Qt
// centres them by a guess of the frame, corrected here once it is known.
void centreWhenShown(QWidget* dialog) {
  dialog->winId();  // placed by its client area, as every other window
  QTimer::singleShot(0, dialog, [dialog] { CentreByFrame(dialog); });
}

}  // namespace

QtDialogs::QtDialogs(QtSession& session) : session_(session) {
  menuForm_ = std::make_unique<QWidget>();
  menuForm_->setObjectName("TMenuForm");
  menuForm_->move(419, 0);
  // The menus it holds are popups, which no window manager frames or lists:
  // the program's icon, which Qt would convert and send to the X server
  // with every popup's window (made anew at every showing), goes nowhere.
  menuForm_->setWindowIcon(QIcon());
}

QtDialogs::~QtDialogs() {
  // Menus are children of the menu form.
  menus_.clear();
}

MessageResult QtDialogs::messageBox(MessageKind kind, const std::string& text,
                                    MessageButtons buttons) {
  const MessageResult fallback = buttons == MessageButtons::OK      ? MessageResult::OK
                                 : buttons == MessageButtons::YesNo ? MessageResult::No
                                                                    : MessageResult::Cancel;
  ScriptedWait wait(session_,
                    {Interaction::MessageBox, MessageCaption(kind), text, "", buttons, {}});
  if (wait.abandoned()) return fallback;

  QMessageBox box(kind == MessageKind::Warning ? QMessageBox::Warning
                  : kind == MessageKind::Error ? QMessageBox::Critical
                                               : QMessageBox::Question,
                  MessageCaption(kind), qs(text), QMessageBox::NoButton);
  box.setObjectName("MessageBox");
  switch (buttons) {
    case MessageButtons::OK: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.button(QMessageBox::Yes)->setText("&Yes");
      box.button(QMessageBox::No)->setText("&No");
      break;
    case MessageButtons::CancelRetry:
      box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
      box.button(QMessageBox::Retry)->setText("&Retry");
      box.button(QMessageBox::Cancel)->setText("&Cancel");
      break;
  }
  // Escape says no: Cancel or No where the box has one, else it closes the
  // box as its only button does. Enter presses the default button.
  box.setEscapeButton(buttons == MessageButtons::OK      ? QMessageBox::Ok
                      : buttons == MessageButtons::YesNo ? QMessageBox::No
                                                         : QMessageBox::Cancel);
  for (auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Retry,
                 QMessageBox::Cancel})
    if (QAbstractButton* button = box.button(b))
      button->setObjectName(QString("Button") + QString::number(static_cast<int>(b)));
  box.setWindowModality(Qt::ApplicationModal);
  centreWhenShown(&box);
  std::function<void()> hands;
  if (const auto& a = wait.scripted()) {
    QMessageBox::StandardButton which = QMessageBox::Ok;
    switch (a->kind) {
      case Answer::Kind::Yes: which = QMessageBox::Yes; break;
      case Answer::Kind::No: which = QMessageBox::No; break;
      case Answer::Kind::Cancel: which = QMessageBox::Cancel; break;
      case Answer::Kind::Retry: which = QMessageBox::Retry; break;
      default: break;
    }
    hands = [&box, which] { SendClick(box.button(which)); };
  }
  wait.run(&box, false, hands, [&box] { return box.exec(); });
  MessageResult result = fallback;
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: result = MessageResult::OK; break;
    case QMessageBox::Yes: result = MessageResult::Yes; break;
    case QMessageBox::No: result = MessageResult::No; break;
    case QMessageBox::Retry: result = MessageResult::Retry; break;
    case QMessageBox::Cancel: result = MessageResult::Cancel; break;
    default: break;
  }
  Answer person;
  person.kind = result == MessageResult::Yes      ? Answer::Kind::Yes
                : result == MessageResult::No     ? Answer::Kind::No
                : result == MessageResult::Retry  ? Answer::Kind::Retry
                : result == MessageResult::Cancel ? Answer::Kind::Cancel
                                                  : Answer::Kind::OK;
  wait.person(person);
  return result;
}

std::string QtDialogs::inputBox(const std::string& caption, const std::string& prompt,
                                const std::string& defaultText) {
  ScriptedWait wait(session_, {Interaction::InputBox, caption, prompt, defaultText, {}, {}});
  if (wait.abandoned()) return defaultText;

  QInputDialog& dialog = inputDialog();
  dialog.setWindowTitle(qs(caption));
  dialog.setLabelText(qs(prompt));
  dialog.setTextValue(qs(defaultText));
  QLineEdit* edit = dialog.findChild<QLineEdit*>();
  if (edit) {
    edit->selectAll();
    // A screen reader names the edit by the prompt it answers.
    edit->setAccessibleName(qs(prompt).trimmed().isEmpty() ? qs(caption) : qs(prompt));
    edit->setAccessibleDescription(qs(caption));
  }
  // Sized to its texts and placed as a box shown for the first time, whatever
  // a person did to the last one's frame.
  dialog.setWindowState(Qt::WindowNoState);
  dialog.setAttribute(Qt::WA_Resized, false);
  dialog.setAttribute(Qt::WA_Moved, false);
  centreWhenShown(&dialog);
  std::function<void()> hands;
  if (const auto& a = wait.scripted()) {
    const bool cancel = a->kind == Answer::Kind::Cancel;
    const bool type = a->kind == Answer::Kind::Input;
    const QString text = qs(a->text);
    hands = [&dialog, edit, cancel, type, text] {
      if (cancel) {
        SendKey(&dialog, Qt::Key_Escape);
        return;
      }
      if (type && edit) {
        // Typing replaces the preselected default; the edit keeps 255 at most.
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
      }
      SendClick(dialogButton(&dialog, QDialogButtonBox::Ok));
    };
  }
  const int r = wait.run(&dialog, false, hands, [&dialog] { return dialog.exec(); });
  std::string result = r == QDialog::Accepted ? dialog.textValue().toStdString() : defaultText;
  Answer person;
  // OK on the unchanged default reads as the script's "ok".
  person.kind = r != QDialog::Accepted  ? Answer::Kind::Cancel
                : result == defaultText ? Answer::Kind::OK
                                        : Answer::Kind::Input;
  person.text = result;
  wait.person(person);
  return result;
}

QInputDialog& QtDialogs::inputDialog() {
  // One box for every question, shown again with the new texts: making,
  // polishing and laying out a dialog and its native window anew, then
  // destroying them, cost more than the box shows.
  if (!input_) {
    input_ = std::make_unique<QInputDialog>();
    input_->setObjectName("InputBox");
    input_->setInputMode(QInputDialog::TextInput);
    if (QLineEdit* edit = input_->findChild<QLineEdit*>()) {
      // Wide enough for the caption in the title bar and a long answer.
      edit->setMinimumWidth(320);
      edit->setObjectName("InputEdit");
      edit->setMaxLength(255);
    }
  }
  return *input_;
}

QMenu* QtDialogs::menu(PopupMenuKind kind, const std::vector<PopupItem>& items) {
  QMenu*& m = menus_[kind];
  if (!m) {
    m = new QMenu(menuForm_.get());
    switch (kind) {
      case PopupMenuKind::Main: m->setObjectName("MenuEnSal"); break;
      case PopupMenuKind::Run: m->setObjectName("MenuPrin"); break;
      case PopupMenuKind::Statistics: m->setObjectName("MenuStat"); break;
    }
    m->installEventFilter(new SecondClickFilter(m));
  }
  // The items follow the caller's list (captions, codes, enabled states,
  // names). A menu shown again with the same list keeps its items, and with
  // them the sizes Qt measured for them: laying out and measuring the texts
  // anew is most of what opening a menu costs the program.
  std::vector<PopupItem>& shown = menuItems_[kind];
  const auto same = [](const PopupItem& a, const PopupItem& b) {
    return a.caption == b.caption && a.code == b.code && a.enabled == b.enabled && a.name == b.name;
  };
  if (!m->actions().isEmpty() &&
      std::equal(shown.begin(), shown.end(), items.begin(), items.end(), same))
    return m;
  shown = items;
  m->clear();
  for (const auto& item : items) {
    QAction* action = m->addAction(qs(item.caption));
    action->setData(item.code);
    action->setEnabled(item.enabled);
    action->setObjectName(qs(item.name));
  }
  return m;
}

int QtDialogs::popupMenu(PopupMenuKind kind, const std::vector<PopupItem>& items, int x, int y) {
  InteractionInfo info{Interaction::PopupMenu, PopupMenuName(kind), "", "", {}, {}};
  for (const auto& item : items) {
    if (!info.message.empty()) info.message += " | ";
    info.message += item.caption;
    if (item.enabled) info.codes.push_back(item.code);
  }
  // The status window closed by a deed: the menu is never shown, and the
  // program ends as it does when a person closes it.
  ScriptedWait wait(session_, std::move(info));
  if (wait.abandoned()) return 0;

  QMenu* m = menu(kind, items);
  QAction* target = nullptr;
  if (const auto& a = wait.scripted())
    for (QAction* action : m->actions())
      if (action->data().toInt() == a->code) target = action;
  std::function<void()> hands;
  if (const auto& a = wait.scripted(); a && a->kind == Answer::Kind::Cancel)
    hands = [m] { SendKey(m, Qt::Key_Escape); };
  if (target) {
    hands = [m, target] {
      // A person picks an item by its underlined letter; where two items share
      // one, by moving down to it and pressing Enter.
      const QString caption = target->text();
      const int amp = caption.indexOf('&');
      QChar letter = amp >= 0 && amp + 1 < caption.size() ? caption[amp + 1].toUpper() : QChar();
      int sharing = 0;
      for (QAction* other : m->actions()) {
        const QString c = other->text();
        const int i = c.indexOf('&');
        if (other->isEnabled() && i >= 0 && i + 1 < c.size() && c[i + 1].toUpper() == letter)
          ++sharing;
      }
      if (!letter.isNull() && sharing == 1 && letter.isLetter()) {
        SendKey(m, Qt::Key_A + (letter.unicode() - 'A'), letter.toLower());
        return;
      }
      for (int i = 0; i < 2 * m->actions().size() && m->activeAction() != target; ++i)
        SendKey(m, Qt::Key_Down);
      SendKey(m, Qt::Key_Return);
    };
  }
  // Centred horizontally on the point.
  const QSize size = m->sizeHint();
  QAction* chosen = nullptr;
  wait.run(m, true, hands, [&] {
    chosen = m->exec(QPoint(x - size.width() / 2, y));
    if (chosen) NoteMenuPick();
    return 0;
  });
  const int code = chosen ? chosen->data().toInt() : 0;
  // A menu dismissed is shown again, after a pass of the program that a
  // replay must make too: the dismissal is the person's answer.
  Answer person;
  person.kind = chosen ? Answer::Kind::Menu : Answer::Kind::Cancel;
  person.code = code;
  wait.person(person);
  return code;
}

std::optional<std::string> QtDialogs::fileDialog(const std::string& caption, bool save) {
  ScriptedWait wait(
      session_, {save ? Interaction::SaveFile : Interaction::OpenFile, caption, "", "", {}, {}});
  if (wait.abandoned()) return std::nullopt;

  QFileDialog dialog(nullptr, qs(caption), QDir::currentPath());
  dialog.setObjectName(save ? "SaveDialog1" : "OpenDialog1");
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  const auto& a = wait.scripted();
  std::function<void()> hands;
  if (a) {
    const bool cancel = a->kind != Answer::Kind::File;
    const QString path = qs(a->text);
    hands = [&dialog, cancel, path, save] {
      if (cancel) {
        SendKey(&dialog, Qt::Key_Escape);
        return;
      }
      auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
      std::error_code ec;
      if (edit && (save || std::filesystem::exists(path.toStdString(), ec))) {
        edit->setText(path);
        SendKey(edit, Qt::Key_Return);
      }
      // A name the dialog refuses (a file to open that is not there) is still
      // what the user typed: the program then says what is wrong with it.
      if (dialog.isVisible()) {
        dialog.selectFile(path);
        static_cast<QDialog&>(dialog).done(QDialog::Accepted);
      }
    };
  }
  const int r = wait.run(&dialog, false, hands, [&dialog] { return dialog.exec(); });
  Answer person;
  if (r != QDialog::Accepted) {
    person.kind = Answer::Kind::Cancel;
    wait.person(person);
    return std::nullopt;
  }
  if (a) return a->text;  // exactly what was typed, relative names included
  const QStringList files = dialog.selectedFiles();
  const std::string chosen = files.isEmpty() ? std::string() : files.first().toStdString();
  person.kind = Answer::Kind::File;
  // Written as a replay in another folder can use it; the program opens
  // the same file either way.
  person.text = SessionPath(chosen);
  wait.person(person);
  // The program names the file as the transcript does (in its messages,
  // captions and files), so that a replay in another folder names it alike.
  return person.text;
}

std::optional<std::string> QtDialogs::openFileDialog(const std::string& caption) {
  return fileDialog(caption, false);
}

std::optional<std::string> QtDialogs::saveFileDialog(const std::string& caption) {
  return fileDialog(caption, true);
}

std::optional<std::uint32_t> QtDialogs::colorDialog(std::uint32_t initial) {
  ScriptedWait wait(session_, {Interaction::Color, "Color", "", "", {}, {}});
  if (wait.abandoned()) return std::nullopt;

  QColorDialog dialog(QColor(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF));
  dialog.setObjectName("ColorDialog");
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  std::function<void()> hands;
  if (const auto& a = wait.scripted()) {
    const bool cancel = a->kind != Answer::Kind::Color;
    const QColor colour(a->colour & 0xFF, (a->colour >> 8) & 0xFF, (a->colour >> 16) & 0xFF);
    hands = [&dialog, cancel, colour] {
      if (cancel) {
        SendKey(&dialog, Qt::Key_Escape);
        return;
      }
      dialog.setCurrentColor(colour);
      SendClick(dialogButton(&dialog, QDialogButtonBox::Ok));
    };
  }
  const int r = wait.run(&dialog, false, hands, [&dialog] { return dialog.exec(); });
  std::optional<std::uint32_t> result;
  if (r == QDialog::Accepted) {
    const QColor c = dialog.selectedColor();
    result = RGB(c.red(), c.green(), c.blue());
  }
  Answer person;
  person.kind = result ? Answer::Kind::Color : Answer::Kind::Cancel;
  person.colour = result.value_or(0);
  wait.person(person);
  return result;
}

bool QtDialogs::printDialog(QPrinter& printer, const std::string& consoleCaption) {
  ScriptedWait wait(session_, {Interaction::Print, "Print", consoleCaption, "", {}, {}},
                    /*repaint=*/false);
  if (wait.abandoned()) return false;
  const auto& a = wait.scripted();
  // No printer is installed on most of the machines this runs on: the dialog
  // offers printing to a PDF file, whose name must be set or it fails.
  std::string path = (QDir::homePath() + "/print.pdf").toStdString();
  if (a && a->kind == Answer::Kind::Print) path = a->text;
  printer.setOutputFileName(qs(path));
  QPrintDialog dialog(&printer);
  dialog.setObjectName("PrintDialog1");
  std::function<void()> hands;
  if (a) {
    const bool cancel = a->kind != Answer::Kind::Print;
    hands = [&dialog, cancel] {
      if (cancel) {
        SendKey(&dialog, Qt::Key_Escape);
        return;
      }
      if (QAbstractButton* b = acceptButton(&dialog)) SendClick(b);
      else dialog.accept();
    };
  }
  const int r = wait.run(&dialog, false, hands, [&dialog] { return dialog.exec(); });
  Answer person;
  person.kind = r == QDialog::Accepted ? Answer::Kind::Print : Answer::Kind::Cancel;
  person.text = printer.outputFileName().toStdString();
  wait.person(person);
  if (r == QDialog::Accepted && a) printer.setOutputFileName(qs(path));
  return r == QDialog::Accepted;
}

}  // namespace tarven
