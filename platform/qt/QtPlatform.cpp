#include "platform/qt/QtPlatform.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <stdexcept>

#include "platform/DrawingScope.h"
#include "platform/qt/QtConsoleWindow.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtGraphicWindows.h"
#include "platform/qt/QtGraphicsDialog.h"
#include "platform/qt/QtInput.h"
#include "platform/qt/QtSession.h"
#include "platform/qt/QtStatusWindows.h"

namespace tarven {

QtPlatform::QtPlatform(std::unique_ptr<ScriptedUser> user)
    : session_(std::make_unique<QtSession>(std::move(user))) {
  // Before any widget exists, so that every one takes the palette.
  UseLegibleDisabledText();
  graphics_ = std::make_unique<QtGraphicWindows>(&session_->depth);
  dialog_ = std::make_unique<QtGraphicsDialog>();
  const QString name = QGuiApplication::platformName();
  session_->unattended = name == "offscreen" || name == "minimal";
  QApplication::setQuitOnLastWindowClosed(false);
  graphicsDialogDriver_ = [this](const Answer& a) { dialog_->perform(a, this->user().name()); };
  session_->beforeWait = [this](bool repaint) {
    if (repaint) flushDisplay();
    performDeeds(PumpPoint::Other);
  };

  // The waits sleep in the event dispatcher; this wakes them now and then so
  // that flags no event sets (a signal's request to end) are seen too.
  heartbeat_ = std::make_unique<QTimer>();
  heartbeat_->setInterval(100);
  // A signal asking the program to end arrives while a dialog or menu runs
  // its own loop: close it, so that the code waiting for it can unwind.
  QObject::connect(heartbeat_.get(), &QTimer::timeout, [this] {
    const WindowEvents& events = session_->events;
    if (!events.endRequested || !events.endRequested()) return;
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  heartbeat_->start();

  dialogs_ = std::make_unique<QtDialogs>(*session_);
  status_ = std::make_unique<QtStatusWindows>(*session_);
  consoles_ = std::make_unique<QtConsoleWindows>(*dialogs_);

  sinceGraphicsFlush_.start();
}

QtPlatform::~QtPlatform() = default;

ScriptedUser& QtPlatform::user() { return session_->user(); }

void QtPlatform::setEvents(WindowEvents events) { session_->events = std::move(events); }

StatusWindows& QtPlatform::status() { return *status_; }
ModalDialogs& QtPlatform::dialogs() { return *dialogs_; }
ConsoleWindows& QtPlatform::consoles() { return *consoles_; }
GraphicsDialogView* QtPlatform::graphicsDialogView() { return dialog_.get(); }

TfPresen1* QtPlatform::statusWindow() const { return status_->statusWindow(); }
TfPresen2* QtPlatform::runningOptionsWindow() const { return status_->runningOptionsWindow(); }
TForm1* QtPlatform::console(ConsoleId id) const { return consoles_->console(id); }
std::size_t QtPlatform::consoleCapacity() const { return consoles_->capacity(); }
bool QtPlatform::unattended() const { return session_->unattended; }

// --- message processing -------------------------------------------------------

void QtPlatform::processEvents(bool wait) {
  QtFrame frame(*session_);
  QCoreApplication::processEvents(wait ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents
                                       : QEventLoop::AllEvents);
}

void QtPlatform::flushDisplay() {
  status_->flushClock(true);
  sinceGraphicsFlush_.restart();
  graphics_->flush();
}

void QtPlatform::pump(PumpPoint point) {
  performDeeds(point);
  status_->flushClock(false);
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
    session_->rethrowPending();
    return;
  }
  if (point == PumpPoint::Drawing) sinceDrawingPump_.restart();
  processEvents(false);
  session_->rethrowPending();
}

void QtPlatform::skipPump(PumpPoint point) {
  performDeeds(point);
  session_->rethrowPending();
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
    QtFrame frame(*session_);
    graphics_->savePending();
  }
  ScriptedUser& u = user();
  if (u.nothingDue()) return;
  std::vector<Deed> due;
  try {
    due = u.deedsDue(point, whole);
  } catch (...) {
    if (session_->depth == 0) throw;
    session_->fail(std::current_exception());
    return;
  }
  TfPresen1* statusWindow = status_->statusWindow();
  for (const Deed& deed : due) {
    u.recordDeed(deed);
    QtFrame frame(*session_);
    switch (deed.kind) {
      case Deed::Kind::Interrupt:
        // A disabled button takes no click.
        if (!statusWindow || !statusWindow->isVisible() ||
            !statusWindow->Interrumpir->isEnabled())
          break;
        pendingOption_ = deed.option;
        pendingOptionLine_ = deed.line;
        SendClick(statusWindow->Interrumpir);
        break;
      case Deed::Kind::Expose:
        graphics_->exposeNumber(deed.window);
        break;
      case Deed::Kind::CloseStatus:
        if (statusWindow && statusWindow->isVisible()) statusWindow->close();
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
    TForm1* c = deed.window >= 0 && deed.window < 3
                    ? consoles_->console(static_cast<ConsoleId>(deed.window))
                    : nullptr;
    if (!c) continue;
    QtFrame frame(*session_);
    if (deed.path == "save") c->SaveAs1->trigger();
    else if (deed.path == "print") c->Print1->trigger();
    else c->Close1->trigger();
  }
}

void QtPlatform::waitForEvents(WaitKind kind) {
  flushDisplay();
  session_->rethrowPending();
  bool acted = false;
  bool abandoned = false;
  switch (kind) {
    case WaitKind::StatusOK: {
      // A console's Save As or Print takes the script's next lines (the file
      // or print dialog's answer), after which another deed may stand first.
      for (;;) {
        performDeeds(PumpPoint::Other);
        if (consoleDeeds_.empty() || session_->endingNow()) break;
        performConsoleDeeds();
      }
      if (session_->endingNow()) break;
      TfPresen1* s = status_->statusWindow();
      InteractionInfo info{Interaction::StatusOK,
                           s ? s->windowTitle().toStdString() : std::string(),
                           s ? s->Mensajes->text().toStdString() : std::string(),
                           "",
                           {},
                           {}};
      if (session_->decide(info, abandoned) && s) {
        QtFrame frame(*session_);
        SendClick(s->Button1);
        acted = true;
      } else if (!abandoned) {
        status_->expectPersonOk(info);  // a person's OK during this round goes to the transcript
      }
      break;
    }
    case WaitKind::RunningOption: {
      if (pendingOption_ != ' ') {
        const char option = pendingOption_;
        pendingOption_ = ' ';
        TfPresen2* options = status_->runningOptionsWindow();
        QRadioButton* button = options ? options->button(option) : nullptr;
        if (!button || !button->isEnabled()) {
          try {
            throw ScriptError(user().name() + " line " + std::to_string(pendingOptionLine_) +
                              ": the running option " + std::string(1, option) +
                              " cannot be clicked now (its button is disabled)");
          } catch (...) {
            if (session_->depth == 0) throw;
            session_->fail(std::current_exception());
          }
          break;
        }
        Answer a;
        a.kind = Answer::Kind::Option;
        a.option = option;
        a.line = pendingOptionLine_;
        a.fromScript = true;
        user().record({Interaction::RunningOption, "Running options", "", "", {}, {}}, a);
        QtFrame frame(*session_);
        SendClick(button);
        acted = true;
      } else if (session_->unattended && !session_->ending()) {
        try {
          ScriptedUser::defaultAnswer(
              {Interaction::RunningOption, "Running options", "", "", {}, {}});
        } catch (...) {
          if (session_->depth == 0) throw;
          session_->fail(std::current_exception());
        }
      }
      break;
    }
    case WaitKind::GraphicsDialog: {
      performDeeds(PumpPoint::Other);
      if (session_->endingNow()) break;
      InteractionInfo info{Interaction::GraphicsDialog, "Graphics dialog", "", "", {}, {}};
      bool usable = graphicsDialogDriver_ || !user().linesExhausted() || session_->unattended;
      if (usable) {
        std::optional<Answer> a = session_->decide(info, abandoned);
        if (a && graphicsDialogDriver_) {
          QtFrame frame(*session_);
          graphicsDialogDriver_(*a);
          acted = true;
        }
      }
      break;
    }
  }
  // After acting, only what the action set off is processed: blocking now
  // would hold the program until the next heartbeat.
  processEvents(!acted && !abandoned && !session_->endingNow());
  status_->expectPersonOk(std::nullopt);
  session_->rethrowPending();
}

// --- the screen -------------------------------------------------------------------

int QtPlatform::screenWidth() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 1024;
}

int QtPlatform::screenHeight() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 768;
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
  consoles_->hideAll();
  status_->close();
}

}  // namespace tarven
