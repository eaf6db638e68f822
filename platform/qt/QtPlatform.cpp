#include "platform/qt/QtPlatform.h"

#include "platform/qt/QtGraphicWindows.h"
#include "platform/qt/QtGraphicsDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/DrawingScope.h"
#include "platform/GraphicSurface.h"
#include "platform/qt/QtConsoleWindow.h"
#include "platform/qt/QtFrames.h"
#include "platform/qt/QtStatusWindows.h"

namespace tarven {

// ---------------------------------------------------------------------------

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// How long the scripted user looks for a dialog that should have opened.
constexpr int FindEveryMs = 5;
constexpr int FindAttempts = 2000;  // 10 s: far beyond any opening time

std::size_t capacityFromEnvironment() {
  if (const char* v = std::getenv("PREDPREY_CONSOLE_CAPACITY")) {
    char* end = nullptr;
    unsigned long long n = std::strtoull(v, &end, 10);
    if (end != v && *end == '\0') return static_cast<std::size_t>(n);
  }
  return 8'000'000;
}

// The depth counter around every call into Qt that may run handlers.
struct Depth {
  int& d;
  explicit Depth(int& depth) : d(depth) { ++d; }
  ~Depth() { --d; }
};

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

// The scripted user's hands: a left click in the middle of a button, and a
// key pressed and released, delivered to the widget as the window system
// would deliver them. A disabled widget takes neither.
void click(QAbstractButton* button) {
  if (!button) return;
  QPointer<QAbstractButton> target(button);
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

void key(QWidget* widget, Qt::Key which, const QString& text = QString()) {
  QPointer<QWidget> target(widget);
  QKeyEvent press(QEvent::KeyPress, which, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  if (!target) return;
  QKeyEvent release(QEvent::KeyRelease, which, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

// Shows a window at its place the first time, and where it was left later
// (a window moved by the user keeps its new place).
void showPlaced(QWidget* window, QPoint frame, QSize outer = QSize(), bool fixed = false) {
  if (window->property("placed").toBool()) {
    window->show();
    return;
  }
  window->setProperty("placed", true);
  ShowByFrame(window, frame, outer, fixed);
}

// Message and input boxes are centred on the screen by their frames; Qt
// centres them by a guess of the frame, corrected here once it is known.
void centreWhenShown(QWidget* dialog) {
  dialog->winId();  // placed by its client area, as every other window
  QTimer::singleShot(0, dialog, [dialog] { CentreByFrame(dialog); });
}

}  // namespace

QtPlatform::QtPlatform(std::unique_ptr<ScriptedUser> user)
    : user_(user ? std::move(user) : std::make_unique<ScriptedUser>()) {
  // Before any widget exists, so that every one takes the palette.
  UseLegibleDisabledText();
  graphics_ = std::make_unique<QtGraphicWindows>();
  dialog_ = std::make_unique<QtGraphicsDialog>();
  const QString name = QGuiApplication::platformName();
  unattended_ = name == "offscreen" || name == "minimal";
  consoleCapacity_ = capacityFromEnvironment();
  QApplication::setQuitOnLastWindowClosed(false);
  graphicsDialogDriver_ = [this](const Answer& a) { dialog_->perform(a, user_->name()); };

  // The waits sleep in the event dispatcher; this wakes them now and then so
  // that flags no event sets (a signal's request to end) are seen too.
  heartbeat_ = std::make_unique<QTimer>();
  heartbeat_->setInterval(100);
  // A signal asking the program to end arrives while a dialog or menu runs
  // its own loop: close it, so that the code waiting for it can unwind.
  QObject::connect(heartbeat_.get(), &QTimer::timeout, [this] {
    if (!events_.endRequested || !events_.endRequested()) return;
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  heartbeat_->start();

  menuForm_ = std::make_unique<QWidget>();
  menuForm_->setObjectName("TMenuForm");
  menuForm_->move(419, 0);

  sinceClockPaint_.start();
  sinceGraphicsFlush_.start();
}

QtPlatform::~QtPlatform() {
  // Menus are children of the menu form; widgets go before the application.
  menus_.clear();
}

// --- errors -----------------------------------------------------------------

void QtPlatform::fail(std::exception_ptr error) {
  if (!pendingError_) pendingError_ = error;
  // Whatever modal window or menu is open would hold its loop forever.
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  if (!ending_) {
    ending_ = true;
    if (events_.statusClosed) events_.statusClosed();
  }
}

void QtPlatform::rethrowPending() {
  if (depth_ == 0 && pendingError_) {
    std::exception_ptr e = pendingError_;
    pendingError_ = nullptr;
    std::rethrow_exception(e);
  }
}

bool QtPlatform::endingNow() const {
  return ending_ || (events_.endRequested && events_.endRequested());
}

std::optional<Answer> QtPlatform::decide(const InteractionInfo& info, bool& abandoned) {
  abandoned = false;
  try {
    std::optional<Answer> a = user_->answerFor(info);
    if (!a && unattended_) a = ScriptedUser::defaultAnswer(info);
    if (a) user_->record(info, *a);
    return a;
  } catch (...) {
    if (depth_ == 0) throw;
    fail(std::current_exception());
    abandoned = true;
    return std::nullopt;
  }
}

// --- message processing -------------------------------------------------------

void QtPlatform::processEvents(bool wait) {
  Depth d(depth_);
  QCoreApplication::processEvents(wait ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents
                                       : QEventLoop::AllEvents);
}

void QtPlatform::flushClock(bool force) {
  if (!clockDirty_ || !status_) return;
  // During a run messages are processed at most once per tick of the
  // system's coarse clock (4 ms on most desktops): showing the clock from
  // 29 ms on keeps it at least every 33 ms, 30 times a second.
  if (!force && sinceClockPaint_.elapsed() < 29) return;
  status_->SimTime->setText(qs(simTime_));
  status_->Repli->setText(qs(replication_));
  clockDirty_ = false;
  sinceClockPaint_.restart();
}

void QtPlatform::flushDisplay() {
  flushClock(true);
  sinceGraphicsFlush_.restart();
  graphics_->flush();
}

void QtPlatform::pump(PumpPoint point) {
  performDeeds(point);
  flushClock(false);
  if (sinceGraphicsFlush_.elapsed() >= 16) {
    sinceGraphicsFlush_.restart();
    graphics_->flush();
  }
  // Drawing a graph of a million rows passes here millions of times; asking
  // the window system each time costs more than the drawing. Within a
  // millisecond nothing a person does can be missed, so drawing looks for
  // messages at most that often; every other point always does.
  if (point == PumpPoint::Drawing && sinceDrawingPump_.isValid() &&
      sinceDrawingPump_.elapsed() < 1) {
    rethrowPending();
    return;
  }
  if (point == PumpPoint::Drawing) sinceDrawingPump_.restart();
  processEvents(false);
  rethrowPending();
}

void QtPlatform::skipPump(PumpPoint point) {
  performDeeds(point);
  rethrowPending();
}

void QtPlatform::performDeeds(PumpPoint point) {
  // A deed's own waits (the running-options choice after Interrupt) must not
  // start further deeds underneath it.
  if (performingDeeds_) return;
  performingDeeds_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{performingDeeds_};
  // Deeds on pictures wait for a moment when none is half drawn; a person's
  // Save As picked meanwhile waits for it too.
  const bool whole = point != PumpPoint::Drawing && PicturesWhole();
  if (whole) {
    Depth d(depth_);
    graphics_->savePending();
  }
  if (user_->nothingDue()) return;
  std::vector<Deed> due;
  try {
    due = user_->deedsDue(point, whole);
  } catch (...) {
    if (depth_ == 0) throw;
    fail(std::current_exception());
    return;
  }
  for (const Deed& deed : due) {
    user_->recordDeed(deed);
    Depth d(depth_);
    switch (deed.kind) {
      case Deed::Kind::Interrupt:
        // A disabled button takes no click.
        if (!status_ || !status_->isVisible() || !status_->Interrumpir->isEnabled()) break;
        pendingOption_ = deed.option;
        pendingOptionLine_ = deed.line;
        click(status_->Interrumpir);
        break;
      case Deed::Kind::Expose:
        graphics_->exposeNumber(deed.window);
        break;
      case Deed::Kind::CloseStatus:
        if (status_ && status_->isVisible()) status_->close();
        break;
      case Deed::Kind::SaveGraphic:
        graphics_->saveNumber(deed.window, deed.path);
        break;
      case Deed::Kind::Console:
        consoleDeeds_.push_back(deed);
        break;
    }
  }
}

void QtPlatform::performConsoleDeeds() {
  std::vector<Deed> deeds;
  deeds.swap(consoleDeeds_);
  for (const Deed& deed : deeds) {
    TForm1* c = deed.window >= 0 && deed.window < 3 ? consoles_[deed.window].get() : nullptr;
    if (!c) continue;
    Depth d(depth_);
    if (deed.path == "save") c->SaveAs1->trigger();
    else if (deed.path == "print") c->Print1->trigger();
    else c->Close1->trigger();
  }
}

void QtPlatform::waitForEvents(WaitKind kind) {
  flushDisplay();
  rethrowPending();
  bool acted = false;
  bool abandoned = false;
  switch (kind) {
    case WaitKind::StatusOK: {
      // A console's Save As or Print takes the script's next lines (the file
      // or print dialog's answer), after which another deed may stand first.
      for (;;) {
        performDeeds(PumpPoint::Other);
        if (consoleDeeds_.empty() || endingNow()) break;
        performConsoleDeeds();
      }
      if (endingNow()) break;
      InteractionInfo info{Interaction::StatusOK,
                           status_ ? status_->windowTitle().toStdString() : std::string(),
                           status_ ? status_->Mensajes->text().toStdString() : std::string(),
                           "",
                           {},
                           {}};
      if (decide(info, abandoned) && status_) {
        Depth d(depth_);
        click(status_->Button1);
        acted = true;
      } else if (!abandoned) {
        personOk_ = info;  // a person's OK during this round goes to the transcript
      }
      break;
    }
    case WaitKind::RunningOption: {
      if (pendingOption_ != ' ') {
        const char option = pendingOption_;
        pendingOption_ = ' ';
        QRadioButton* button = options_ ? options_->button(option) : nullptr;
        if (!button || !button->isEnabled()) {
          try {
            throw ScriptError(user_->name() + " line " + std::to_string(pendingOptionLine_) +
                              ": the running option " + std::string(1, option) +
                              " cannot be clicked now (its button is disabled)");
          } catch (...) {
            if (depth_ == 0) throw;
            fail(std::current_exception());
          }
          break;
        }
        Answer a;
        a.kind = Answer::Kind::Option;
        a.option = option;
        a.line = pendingOptionLine_;
        a.fromScript = true;
        user_->record({Interaction::RunningOption, "Running options", "", "", {}, {}}, a);
        Depth d(depth_);
        click(button);
        acted = true;
      } else if (unattended_ && !ending_) {
        try {
          ScriptedUser::defaultAnswer(
              {Interaction::RunningOption, "Running options", "", "", {}, {}});
        } catch (...) {
          if (depth_ == 0) throw;
          fail(std::current_exception());
        }
      }
      break;
    }
    case WaitKind::GraphicsDialog: {
      performDeeds(PumpPoint::Other);
      if (endingNow()) break;
      InteractionInfo info{Interaction::GraphicsDialog, "Graphics dialog", "", "", {}, {}};
      bool usable = graphicsDialogDriver_ || !user_->linesExhausted() || unattended_;
      if (usable) {
        std::optional<Answer> a = decide(info, abandoned);
        if (a && graphicsDialogDriver_) {
          Depth d(depth_);
          graphicsDialogDriver_(*a);
          acted = true;
        }
      }
      break;
    }
  }
  // After acting, only what the action set off is processed: blocking now
  // would hold the program until the next heartbeat.
  processEvents(!acted && !abandoned && !endingNow());
  personOk_.reset();
  rethrowPending();
}

// --- screen, status window, running options --------------------------------------

int QtPlatform::screenWidth() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 1024;
}

int QtPlatform::screenHeight() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 768;
}

void QtPlatform::createStatusWindows(const std::string& title) {
  status_ = std::make_unique<TfPresen1>(qs(title));
  status_->onOK = [this] {
    if (personOk_) {
      Answer person;
      person.byPerson = true;
      user_->record(*personOk_, person);
      personOk_.reset();
    }
    if (events_.okPressed) events_.okPressed();
  };
  status_->onInterrupt = [this] {
    if (events_.interruptClicked) events_.interruptClicked();
  };
  status_->onClose = [this] {
    if (events_.statusClosed) events_.statusClosed();
  };

  options_ = std::make_unique<TfPresen2>();
  options_->onOption = [this](char option) {
    if (events_.optionChosen) events_.optionChosen(option);
  };

  // The status window's client size is fixed; its frame goes to the screen's
  // top left corner.
  ShowByFrame(status_.get(), QPoint(0, 0));
  status_->raise();
  status_->activateWindow();
  status_->Button1->setFocus();
}

void QtPlatform::setStatusMessage(const std::string& text) {
  if (status_) status_->Mensajes->setText(qs(text));
}

void QtPlatform::setSimTime(const std::string& text) {
  simTime_ = text;
  clockDirty_ = true;
}

void QtPlatform::setReplication(const std::string& text) {
  replication_ = text;
  clockDirty_ = true;
}

void QtPlatform::setInterruptEnabled(bool on) {
  if (status_) status_->Interrumpir->setEnabled(on);
}

void QtPlatform::showRunningOptions(bool visible) {
  if (!options_) return;
  if (visible) {
    showPlaced(options_.get(), QPoint(3, 150), QSize(153, 141), true);
    options_->raise();
  } else {
    options_->hide();
  }
}

void QtPlatform::setRunningOptionEnabled(char option, bool enabled) {
  if (!options_) return;
  if (QRadioButton* b = options_->button(option)) b->setEnabled(enabled);
}

void QtPlatform::selectRunningOption(char option) {
  if (options_) options_->select(option);
}

void QtPlatform::closeAllWindows() {
  // Modal loops end first, so that their callers can see the program end.
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (!modal->close()) break;
    if (QApplication::activeModalWidget() == modal) break;
  }
  graphics_->closeAll();
  if (dialog_) dialog_->hide();
  for (auto& c : consoles_)
    if (c) c->hide();
  if (options_) options_->hide();
  if (status_ && status_->isVisible()) status_->closeQuietly();
}

// --- modal dialogs ---------------------------------------------------------------

std::unique_ptr<QTimer> QtPlatform::driveWhenOpen(QWidget* target, bool popup,
                                                  std::function<void()> act) {
  auto owned = std::make_unique<QTimer>();
  QTimer* timer = owned.get();
  timer->setInterval(FindEveryMs);
  auto attempts = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, target, [this, timer, target, popup, attempts, act] {
    QWidget* open = popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
    if (open != target) {
      if (++*attempts < FindAttempts) return;
      timer->stop();
      fail(std::make_exception_ptr(
          ScriptError(user_->name() + ": the scripted user found no open " +
                      (popup ? std::string("menu") : std::string("dialog")) +
                      " to answer")));
      target->close();
      return;
    }
    timer->stop();
    try {
      act();
    } catch (...) {
      fail(std::current_exception());
      target->close();
    }
  });
  timer->start();
  return owned;
}

MessageResult QtPlatform::messageBox(MessageKind kind, const std::string& text,
                                     MessageButtons buttons) {
  flushDisplay();
  performDeeds(PumpPoint::Other);
  InteractionInfo info{Interaction::MessageBox, MessageCaption(kind), text, "", buttons, {}};
  const MessageResult fallback = buttons == MessageButtons::OK      ? MessageResult::OK
                                 : buttons == MessageButtons::YesNo ? MessageResult::No
                                                                    : MessageResult::Cancel;
  if (endingNow()) return fallback;
  bool abandoned = false;
  std::optional<Answer> a = decide(info, abandoned);
  if (abandoned || ending_) return fallback;

  QMessageBox box(kind == MessageKind::Warning ? QMessageBox::Warning
                  : kind == MessageKind::Error ? QMessageBox::Critical
                                               : QMessageBox::Question,
                  MessageCaption(kind), qs(text), QMessageBox::NoButton);
  box.setObjectName("MessageBox");
  switch (buttons) {
    case MessageButtons::OK:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case MessageButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.button(QMessageBox::Yes)->setText("&Yes");
      box.button(QMessageBox::No)->setText("&No");
      break;
    case MessageButtons::CancelRetry:
      box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
      break;
  }
  for (auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Retry,
                 QMessageBox::Cancel})
    if (QAbstractButton* button = box.button(b))
      button->setObjectName(QString("Button") + QString::number(static_cast<int>(b)));
  box.setWindowModality(Qt::ApplicationModal);
  centreWhenShown(&box);
  std::unique_ptr<QTimer> driver;  // the scripted user, until the box closes
  if (a) {
    QMessageBox::StandardButton which = QMessageBox::Ok;
    switch (a->kind) {
      case Answer::Kind::Yes: which = QMessageBox::Yes; break;
      case Answer::Kind::No: which = QMessageBox::No; break;
      case Answer::Kind::Cancel: which = QMessageBox::Cancel; break;
      case Answer::Kind::Retry: which = QMessageBox::Retry; break;
      default: break;
    }
    driver = driveWhenOpen(&box, false, [&box, which] { click(box.button(which)); });
  }
  {
    Depth d(depth_);
    box.exec();
  }
  rethrowPending();
  MessageResult result = fallback;
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: result = MessageResult::OK; break;
    case QMessageBox::Yes: result = MessageResult::Yes; break;
    case QMessageBox::No: result = MessageResult::No; break;
    case QMessageBox::Retry: result = MessageResult::Retry; break;
    case QMessageBox::Cancel: result = MessageResult::Cancel; break;
    default: break;
  }
  if (!a && !ending_) {
    Answer person;
    person.byPerson = true;
    person.kind = result == MessageResult::Yes      ? Answer::Kind::Yes
                  : result == MessageResult::No     ? Answer::Kind::No
                  : result == MessageResult::Retry  ? Answer::Kind::Retry
                  : result == MessageResult::Cancel ? Answer::Kind::Cancel
                                                    : Answer::Kind::OK;
    user_->record(info, person);
  }
  return result;
}

std::string QtPlatform::inputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& defaultText) {
  flushDisplay();
  performDeeds(PumpPoint::Other);
  if (endingNow()) return defaultText;
  InteractionInfo info{Interaction::InputBox, caption, prompt, defaultText, {}, {}};
  bool abandoned = false;
  std::optional<Answer> a = decide(info, abandoned);
  if (abandoned || ending_) return defaultText;

  QInputDialog dialog;
  dialog.setObjectName("InputBox");
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(qs(caption));
  dialog.setLabelText(qs(prompt));
  dialog.setTextValue(qs(defaultText));
  QLineEdit* edit = dialog.findChild<QLineEdit*>();
  if (edit) {
    // Wide enough for the caption in the title bar and a long answer.
    edit->setMinimumWidth(320);
    edit->setObjectName("InputEdit");
    edit->setMaxLength(255);
    edit->selectAll();
  }
  centreWhenShown(&dialog);
  std::unique_ptr<QTimer> driver;
  if (a) {
    const bool cancel = a->kind == Answer::Kind::Cancel;
    const bool type = a->kind == Answer::Kind::Input;
    const QString text = qs(a->text);
    driver = driveWhenOpen(&dialog, false, [&dialog, edit, cancel, type, text] {
      if (cancel) {
        key(&dialog, Qt::Key_Escape);
        return;
      }
      if (type && edit) {
        // Typing replaces the preselected default; the edit keeps 255 at most.
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
      }
      click(dialogButton(&dialog, QDialogButtonBox::Ok));
    });
  }
  int r;
  {
    Depth d(depth_);
    r = dialog.exec();
  }
  rethrowPending();
  std::string result = r == QDialog::Accepted ? dialog.textValue().toStdString() : defaultText;
  if (!a && !ending_) {
    Answer person;
    person.byPerson = true;
    // OK on the unchanged default reads as the script's "ok".
    person.kind = r != QDialog::Accepted ? Answer::Kind::Cancel
                  : result == defaultText ? Answer::Kind::OK
                                          : Answer::Kind::Input;
    person.text = result;
    user_->record(info, person);
  }
  return result;
}

QMenu* QtPlatform::menu(int kind, const std::vector<PopupItem>& items) {
  static const char* const menuNames[] = {"", "MenuEnSal", "MenuPrin", "MenuStat"};
  QMenu*& m = menus_[kind];
  if (!m) {
    m = new QMenu(menuForm_.get());
    m->setObjectName(kind >= 1 && kind <= 3 ? menuNames[kind] : "Menu");
    m->installEventFilter(new SecondClickFilter(m));
  }
  // The items follow the caller's list (captions, codes, enabled states).
  m->clear();
  for (const auto& item : items) {
    QAction* action = m->addAction(qs(item.caption));
    action->setData(item.code);
    action->setEnabled(item.enabled);
    const char prefix = kind == 1 ? 'E' : kind == 2 ? 'P' : 'S';
    // Object names follow the item codes (main menu's Close Graphics is ME61).
    QString name = QString("M%1%2").arg(prefix).arg(item.code);
    if (kind == 1 && item.code == 7) name = "ME61";
    if (kind == 1 && item.code == 6) name = "ME6";
    if (kind == 3) name = QString("MS%1").arg(item.code == 4 ? 5 : item.code);
    action->setObjectName(name);
  }
  return m;
}

int QtPlatform::popupMenu(int kind, const std::vector<PopupItem>& items, int x, int y) {
  flushDisplay();
  performDeeds(PumpPoint::Other);
  // The status window closed by a deed: the menu is never shown, and the
  // program ends as it does when a person closes it.
  if (endingNow()) return 0;
  InteractionInfo info{Interaction::PopupMenu, PopupMenuName(kind), "", "", {}, {}};
  for (const auto& item : items) {
    if (!info.message.empty()) info.message += " | ";
    info.message += item.caption;
    if (item.enabled) info.codes.push_back(item.code);
  }
  bool abandoned = false;
  std::optional<Answer> a = decide(info, abandoned);
  if (abandoned || ending_) return 0;

  QMenu* m = menu(kind, items);
  QAction* target = nullptr;
  if (a)
    for (QAction* action : m->actions())
      if (action->data().toInt() == a->code) target = action;
  std::unique_ptr<QTimer> driver;
  if (target) {
    driver = driveWhenOpen(m, true, [m, target] {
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
        key(m, static_cast<Qt::Key>(Qt::Key_A + (letter.unicode() - 'A')), letter.toLower());
        return;
      }
      for (int i = 0; i < 2 * m->actions().size() && m->activeAction() != target; ++i)
        key(m, Qt::Key_Down);
      key(m, Qt::Key_Return);
    });
  }
  // Centred horizontally on the point.
  const QSize size = m->sizeHint();
  QAction* chosen;
  {
    Depth d(depth_);
    chosen = m->exec(QPoint(x - size.width() / 2, y));
  }
  if (chosen) NoteMenuPick();
  rethrowPending();
  const int code = chosen ? chosen->data().toInt() : 0;
  if (!a && chosen && !ending_) {
    Answer person;
    person.byPerson = true;
    person.kind = Answer::Kind::Menu;
    person.code = code;
    user_->record(info, person);
  }
  return code;
}

std::optional<std::string> QtPlatform::fileDialog(const std::string& caption, bool save) {
  flushDisplay();
  performDeeds(PumpPoint::Other);
  if (endingNow()) return std::nullopt;
  InteractionInfo info{save ? Interaction::SaveFile : Interaction::OpenFile, caption, "", "", {},
                       {}};
  bool abandoned = false;
  std::optional<Answer> a = decide(info, abandoned);
  if (abandoned || ending_) return std::nullopt;

  QFileDialog dialog(nullptr, qs(caption), QDir::currentPath());
  dialog.setObjectName(save ? "SaveDialog1" : "OpenDialog1");
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  std::unique_ptr<QTimer> driver;
  if (a) {
    const bool cancel = a->kind != Answer::Kind::File;
    const QString path = qs(a->text);
    driver = driveWhenOpen(&dialog, false, [&dialog, cancel, path, save] {
      if (cancel) {
        key(&dialog, Qt::Key_Escape);
        return;
      }
      auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
      std::error_code ec;
      if (edit && (save || std::filesystem::exists(path.toStdString(), ec))) {
        edit->setText(path);
        key(edit, Qt::Key_Return);
      }
      // A name the dialog refuses (a file to open that is not there) is still
      // what the user typed: the program then says what is wrong with it.
      if (dialog.isVisible()) {
        dialog.selectFile(path);
        static_cast<QDialog&>(dialog).done(QDialog::Accepted);
      }
    });
  }
  int r;
  {
    Depth d(depth_);
    r = dialog.exec();
  }
  rethrowPending();
  if (r != QDialog::Accepted) {
    if (!a && !ending_) {
      Answer person;
      person.byPerson = true;
      person.kind = Answer::Kind::Cancel;
      user_->record(info, person);
    }
    return std::nullopt;
  }
  std::string chosen;
  if (a) {
    chosen = a->text;  // exactly what was typed, relative names included
  } else {
    const QStringList files = dialog.selectedFiles();
    chosen = files.isEmpty() ? std::string() : files.first().toStdString();
    if (!ending_) {
      Answer person;
      person.byPerson = true;
      person.kind = Answer::Kind::File;
      person.text = chosen;
      user_->record(info, person);
    }
  }
  return chosen;
}

std::optional<std::string> QtPlatform::openFileDialog(const std::string& caption) {
  return fileDialog(caption, false);
}

std::optional<std::string> QtPlatform::saveFileDialog(const std::string& caption) {
  return fileDialog(caption, true);
}

std::optional<std::uint32_t> QtPlatform::colorDialog(std::uint32_t initial) {
  flushDisplay();
  performDeeds(PumpPoint::Other);
  if (endingNow()) return std::nullopt;
  InteractionInfo info{Interaction::Color, "Color", "", "", {}, {}};
  bool abandoned = false;
  std::optional<Answer> a = decide(info, abandoned);
  if (abandoned || ending_) return std::nullopt;

  QColorDialog dialog(QColor(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF));
  dialog.setObjectName("ColorDialog");
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  std::unique_ptr<QTimer> driver;
  if (a) {
    const bool cancel = a->kind != Answer::Kind::Color;
    const QColor colour(a->colour & 0xFF, (a->colour >> 8) & 0xFF, (a->colour >> 16) & 0xFF);
    driver = driveWhenOpen(&dialog, false, [&dialog, cancel, colour] {
      if (cancel) {
        key(&dialog, Qt::Key_Escape);
        return;
      }
      dialog.setCurrentColor(colour);
      click(dialogButton(&dialog, QDialogButtonBox::Ok));
    });
  }
  int r;
  {
    Depth d(depth_);
    r = dialog.exec();
  }
  rethrowPending();
  std::optional<std::uint32_t> result;
  if (r == QDialog::Accepted) {
    const QColor c = dialog.selectedColor();
    result = RGB(c.red(), c.green(), c.blue());
  }
  if (!a && !ending_) {
    Answer person;
    person.byPerson = true;
    person.kind = result ? Answer::Kind::Color : Answer::Kind::Cancel;
    person.colour = result.value_or(0);
    user_->record(info, person);
  }
  return result;
}

bool QtPlatform::printDialog(QPrinter& printer, const std::string& consoleCaption) {
  performDeeds(PumpPoint::Other);
  if (endingNow()) return false;
  InteractionInfo info{Interaction::Print, "Print", consoleCaption, "", {}, {}};
  bool abandoned = false;
  std::optional<Answer> a = decide(info, abandoned);
  if (abandoned || ending_) return false;
  // No printer is installed on most of the machines this runs on: the dialog
  // offers printing to a PDF file, whose name must be set or it fails.
  std::string path = (QDir::homePath() + "/print.pdf").toStdString();
  if (a && a->kind == Answer::Kind::Print) path = a->text;
  printer.setOutputFileName(qs(path));
  QPrintDialog dialog(&printer);
  dialog.setObjectName("PrintDialog1");
  std::unique_ptr<QTimer> driver;
  if (a) {
    const bool cancel = a->kind != Answer::Kind::Print;
    driver = driveWhenOpen(&dialog, false, [&dialog, cancel] {
      if (cancel) {
        key(&dialog, Qt::Key_Escape);
        return;
      }
      if (QAbstractButton* b = acceptButton(&dialog))
        click(b);
      else
        dialog.accept();
    });
  }
  int r;
  {
    Depth d(depth_);
    r = dialog.exec();
  }
  if (!a && !ending_) {
    Answer person;
    person.byPerson = true;
    person.kind = r == QDialog::Accepted ? Answer::Kind::Print : Answer::Kind::Cancel;
    person.text = printer.outputFileName().toStdString();
    user_->record(info, person);
  }
  if (r == QDialog::Accepted && a) printer.setOutputFileName(qs(path));
  return r == QDialog::Accepted;
}

// --- output consoles ----------------------------------------------------------------

void QtPlatform::createConsole(ConsoleId id, const std::string& caption,
                               const ConsoleGeometry& geometry) {
  auto c = std::make_unique<TForm1>(qs(caption));
  // Without a window manager there is no frame: the window is its outer size.
  c->resize(geometry.width, geometry.height);
  consoleGeometry_[static_cast<int>(id)] = geometry;
  TForm1* raw = c.get();
  // These run inside the console's menu handlers, that is inside Qt's frames:
  // errors are kept, never thrown.
  raw->askSaveName = [this] { return fileDialog("Save As", true); };
  raw->askPrinter = [this, raw](QPrinter& printer) {
    return printDialog(printer, raw->windowTitle().toStdString());
  };
  raw->reportError = [this](const std::string& message) {
    messageBox(MessageKind::Error, message, MessageButtons::OK);
  };
  consoles_[static_cast<int>(id)] = std::move(c);
}

void QtPlatform::showConsole(ConsoleId id) {
  TForm1* c = console(id);
  if (!c) return;
  const ConsoleGeometry& g = consoleGeometry_[static_cast<int>(id)];
  showPlaced(c, QPoint(g.left, g.top), QSize(g.width, g.height));
  c->raise();
  c->activateWindow();
}

bool QtPlatform::setConsoleText(ConsoleId id, const std::vector<std::string>& lines) {
  TForm1* c = console(id);
  return c && c->setLines(lines, consoleCapacity_);
}

void QtPlatform::scrollConsoleToEnd(ConsoleId id) {
  if (TForm1* c = console(id)) c->scrollToEnd();
}

std::vector<std::string> QtPlatform::consoleText(ConsoleId id) const {
  TForm1* c = console(id);
  return c ? c->lines() : std::vector<std::string>{};
}

bool QtPlatform::consoleVisible(ConsoleId id) const {
  TForm1* c = console(id);
  return c && c->isVisible();
}

// --- graphic windows -------------------------------------------------------------------

int QtPlatform::openGraphicWindow(int width, int height, const std::string& caption, int left,
                                  int top) {
  Depth d(depth_);
  return graphics_->open(width, height, caption, left, top);
}

void QtPlatform::closeGraphicWindow(int handle) { graphics_->close(handle); }

GraphicSurface& QtPlatform::graphicSurface(int handle) { return graphics_->surface(handle); }

void QtPlatform::setPaintHandler(int handle, std::function<void()> handler) {
  graphics_->setPaintHandler(handle, std::move(handler));
}

void QtPlatform::markDirty(int handle, int x, int y, int w, int h) {
  graphics_->markDirty(handle, x, y, w, h);
}

ConsoleGeometry QtPlatform::graphicWindowGeometry(int handle) const {
  return graphics_->geometry(handle);
}

void QtPlatform::setGraphicInputEnabled(int handle, bool enabled) {
  graphics_->setInputEnabled(handle, enabled);
}

GraphicsDialogView* QtPlatform::graphicsDialogView() { return dialog_.get(); }

void QtPlatform::activateGraphicWindow(int handle) { graphics_->activate(handle); }

}  // namespace tarven
