#include "platform/qt/QtPlatform.h"

#include <time.h>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <stdexcept>

#include "platform/DrawingScope.h"
#include "platform/qt/QtConsoleWindow.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtFrames.h"
#include "platform/qt/QtGraphicWindows.h"
#include "platform/qt/QtGraphicsDialog.h"
#include "platform/qt/QtInput.h"
#include "platform/qt/QtSession.h"
#include "platform/qt/QtStatusWindows.h"

namespace tarven {

namespace {

// A monotonic clock that costs a few nanoseconds to read, advancing with the
// system's timer tick (4 ms on most desktops): fine enough to tell whether a
// millisecond has passed.
std::int64_t coarseMilliseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

Deed deedOf(Deed::Kind kind) {
  Deed d;
  d.kind = kind;
  return d;
}

// The program's own windows are windows to a screen reader (a plain
// top-level widget would be a mere "client" area), named by their captions.
QAccessibleInterface* windowAccessible(const QString& className, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  if (!w || !w->isWindow()) return nullptr;
  const bool own = className == "tarven::TfPresen1" || className == "tarven::TfPresen2" ||
                   className == "tarven::TGrafico" ||
                   (className == "QWidget" && w->objectName() == "GraphicsDialog");
  return own ? new QAccessibleWidget(w, QAccessible::Window) : nullptr;
}

// F6 and Shift+F6 pressed in any window of the program, while no box or
// menu holds the keyboard.
class WindowKeys : public QObject {
 public:
  explicit WindowKeys(std::function<void(bool backwards)> next) : next_(std::move(next)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F6 || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
      return QObject::eventFilter(watched, event);
    next_((key->modifiers() & Qt::ShiftModifier) != 0);
    return true;
  }

 private:
  std::function<void(bool)> next_;
};

}  // namespace

QtPlatform::QtPlatform(std::unique_ptr<UserScript> user, bool personAtDisplay)
    : session_(std::make_unique<QtSession>(std::move(user))), script_(session_->user()) {
  // The run's frequent points (the clock and the activation of every event,
  // every drawing primitive, the steps of a long integration) all come to
  // skipPump, which asks the window system at most once a millisecond and
  // reads its clock only every few points: reading it at every point, as
  // the run time would to choose between pump and skipPump, cost more than
  // all the rest of what a point does beyond headless.
  asksWindowSystem_ = false;
  // Before any widget exists, so that every one takes the palette.
  UseLegibleDisabledText();
  graphics_ = std::make_unique<QtGraphicWindows>(&session_->depth);
  const QString name = QGuiApplication::platformName();
  session_->unattended = (name == "offscreen" || name == "minimal") && !personAtDisplay;
  QApplication::setQuitOnLastWindowClosed(false);
  graphicsDialogDriver_ = [this](const Answer& a) { dialog().perform(a, this->user()); };
  session_->beforeWait = [this](bool repaint) {
    activeBeforeBox_ = QApplication::activeWindow();
    // Every box and menu the program waits on opens with the status window
    // uncovered above the graphs (the box itself comes above all).
    status_->bringToFront(false);
    if (repaint) flushDisplay();
    settleDeeds();
  };

  // The waits sleep in the event dispatcher. A signal's request to end is a
  // flag no window event sets: its handler writes to the wake-up pipe, whose
  // notifier wakes the wait. A signal arriving while a dialog or menu runs
  // its own loop closes it, so that the code waiting for it can unwind.
  // Without a pipe, a timer looks at the flag ten times a second instead.
  const auto closeWhenEnding = [this] {
    const WindowEvents& events = session_->events;
    if (!events.endRequested || !events.endRequested()) return;
    CloseOpenLoops();
  };
  if (const int fd = WakeUpFd(); fd >= 0) {
    wakeUps_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(wakeUps_.get(), &QSocketNotifier::activated, [closeWhenEnding] {
      DrainWakeUps();
      closeWhenEnding();
    });
  } else {
    heartbeat_ = std::make_unique<QTimer>();
    heartbeat_->setInterval(100);
    QObject::connect(heartbeat_.get(), &QTimer::timeout, closeWhenEnding);
    heartbeat_->start();
  }

  dialogs_ = std::make_unique<QtDialogs>(*session_);
  status_ = std::make_unique<QtStatusWindows>(*session_);
  consoles_ = std::make_unique<QtConsoleWindows>(*dialogs_);

  // What a person does goes to the transcript; nobody acts where nobody can.
  if (!session_->unattended) {
    PersonEvents& person = session_->person();
    status_->onStrayOk = [&person] { person.did(Deed::Kind::PressOk); };
    status_->onPersonClose = [&person] { person.did(Deed::Kind::CloseStatus); };
    status_->onPersonInterrupt = [&person] { person.interruptClicked(); };
    status_->onPersonOptionsClosed = [&person] { person.optionsClosed(); };
    status_->onPersonOption = [this, &person](char option) {
      person.optionChosen(option);
      choiceMade_ = person.choiceWaiting();
    };
    consoles_->onPersonEdit = [&person](ConsoleId id, const std::vector<std::string>& lines) {
      Deed d = deedOf(Deed::Kind::ConsoleText);
      d.window = static_cast<int>(id);
      d.path = JoinConsoleLines(lines);
      person.did(d);
    };
    consoles_->onPersonPick = [&person](ConsoleId id, const std::string& item) {
      Deed d = deedOf(Deed::Kind::Console);
      d.window = static_cast<int>(id);
      d.path = item;
      person.did(d);
    };
    graphics_->onPersonSave = [&person](int number, const std::string& path) {
      Deed d = deedOf(Deed::Kind::SaveGraphic);
      d.window = number;
      d.path = SessionPath(path);
      person.did(d);
    };
    graphics_->onRepaint = [&person](int number) {
      Deed d = deedOf(Deed::Kind::Expose);
      d.window = number;
      person.did(d);
    };
    this->user().setBeforeLine([this] { recordPersonDialog(); });
    // The graphs' windows take their sizes from the screen: a replay without
    // a display takes this one.
    if (QScreen* screen = QGuiApplication::primaryScreen())
      this->user().recordSetting("screen " + std::to_string(screen->geometry().width()) + " " +
                                 std::to_string(screen->geometry().height()));
  }

  // A box closed: the window manager gives the focus to a window of its
  // choice, and mutter raises what it focuses (a graph, over OK and
  // Interrupt). The keyboard goes back to the console the person was
  // reading, or to the graphics dialog while it is open (its file dialog,
  // error and colour boxes), or else to the status window, which stays in
  // front.
  session_->afterBox = [this] {
    QWidget* before = activeBeforeBox_;
    QWidget* back = nullptr;
    if (before && qobject_cast<TForm1*>(before) && before->isVisible()) back = before;
    else if (dialog_ && dialog_->visible()) back = dialog_->window();
    if (back) BringToFront(back, true);
    status_->bringToFront(!back);
  };

  static const bool windowsNamed = (QAccessible::installFactory(windowAccessible), true);
  (void)windowsNamed;
  windowKeys_ =
      std::make_unique<WindowKeys>([this](bool backwards) { keyboardToNextWindow(backwards); });
  qApp->installEventFilter(windowKeys_.get());

  // A graph window opens on top of the status window's OK and Interrupt:
  // they are raised above it again, without the keyboard.
  graphics_->onOpened = [this] { status_->bringToFront(false); };

  sinceGraphicsFlush_.start();
}

QtPlatform::~QtPlatform() {
  if (qApp) qApp->removeEventFilter(windowKeys_.get());
  user().setBeforeLine(nullptr);
}

std::vector<QWidget*> QtPlatform::windowsInTurn() const {
  std::vector<QWidget*> all{status_->statusWindow(), status_->runningOptionsWindow(),
                            dialog_ ? dialog_->window() : nullptr};
  for (ConsoleId id : {ConsoleId::Standard, ConsoleId::Trace, ConsoleId::Report})
    all.push_back(consoles_->made(id));
  for (int n = 1; n <= graphics_->count(); ++n)
    all.push_back(graphics_->window(graphics_->handleOfNumber(n)));
  std::vector<QWidget*> shown;
  for (QWidget* w : all)
    if (w && w->isVisible()) shown.push_back(w);
  return shown;
}

void QtPlatform::keyboardToNextWindow(bool backwards) {
  const std::vector<QWidget*> shown = windowsInTurn();
  if (shown.empty()) return;
  const auto n = static_cast<std::ptrdiff_t>(shown.size());
  const auto at = std::find(shown.begin(), shown.end(), QApplication::activeWindow());
  std::ptrdiff_t i = at == shown.end() ? (backwards ? 0 : -1) : at - shown.begin();
  i = ((backwards ? i - 1 : i + 1) % n + n) % n;
  BringToFront(shown[static_cast<std::size_t>(i)], true);
  // The status window's keyboard is on OK, whatever had it before.
  if (shown[static_cast<std::size_t>(i)] == status_->statusWindow()) status_->bringToFront(true);
}

void QtPlatform::recordPersonDialog() {
  if (!dialog_ || !dialog_->personCommandsWaiting()) return;
  session_->person().dialogRound(dialog_->takePersonCommands());
}

void QtPlatform::programEnds(int status) {
  recordPersonDialog();
  // A signal ended the program where it last processed messages: a replay
  // of the transcript ends there too.
  const WindowEvents& events = session_->events;
  if (signalled_ || user().signalWritten() || !events.endSignal) return;
  if (const int signal = events.endSignal(); signal && status == 128 + signal) {
    Deed d = deedOf(Deed::Kind::Signal);
    d.window = signal;
    session_->person().did(d);
  }
}

UserScript& QtPlatform::user() { return script_; }

void QtPlatform::setEvents(WindowEvents events) { session_->events = std::move(events); }

StatusWindows& QtPlatform::status() { return *status_; }
ModalDialogs& QtPlatform::dialogs() { return *dialogs_; }
ConsoleWindows& QtPlatform::consoles() { return *consoles_; }
GraphicsDialogView* QtPlatform::graphicsDialogView() { return &dialog(); }

QtGraphicsDialog& QtPlatform::dialog() {
  // Made when first opened: most sessions never draw a data file, and its
  // grids and lists are a good part of a start-up.
  if (!dialog_) {
    dialog_ = std::make_unique<QtGraphicsDialog>();
    dialog_->notesPerson = !session_->unattended;
  }
  return *dialog_;
}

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
  // A repaint the window system asked for redraws a graph from its points:
  // never in the middle of a drawing, where no replay could do it again.
  graphics_->flush(PicturesWhole());
  graphics_->describe();
}

void QtPlatform::pump(PumpPoint point) { ask(point); }

void QtPlatform::ask(PumpPoint point) {
  lastAsked_ = coarseMilliseconds();
  PassScope pass(user(), point);
  performDeeds(point);
  status_->flushClock(false);
  if (sinceGraphicsFlush_.elapsed() >= 16) {
    sinceGraphicsFlush_.restart();
    graphics_->flush(point != PumpPoint::Drawing && PicturesWhole());
  } else {
    repaintIfAsked(point);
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
  if (point == PumpPoint::Activation) {
    PersonEvents& person = session_->person();
    person.activationPolled();
    choiceMade_ = person.choiceWaiting();
  }
  session_->rethrowPending();
}

void QtPlatform::repaintIfAsked(PumpPoint point) {
  // A repaint the window system asked for while a picture was being drawn is
  // done at the first point after it, as near to the request as a replay can
  // place it: a graph repainted at the end of a run instead would lose what
  // the run's steps draw over it.
  if (point == PumpPoint::Drawing || !graphics_->exposesPending() || !PicturesWhole()) return;
  sinceGraphicsFlush_.restart();
  graphics_->flush(true);
}

void QtPlatform::skipPump(PumpPoint point) {
  // Within a millisecond nothing a person does can be missed; a point that
  // comes after one (looked at every ClockEvery points, a microsecond or
  // two of a run) asks the window system.
  if (--untilClock_ == 0) [[unlikely]] {
    untilClock_ = ClockEvery;
    if (coarseMilliseconds() - lastAsked_ >= 1) {
      ask(point);
      return;
    }
  }
  // Almost every pass of a run: nothing due of the script, no picture or
  // console waiting for a moment outside a drawing, no person's choice to
  // write, no error kept. Counted for the script, and nothing else to do.
  if (!performingDeeds_ && !choiceMade_ && TGrafico::waitingCount() == 0 &&
      !consoles_->picksPending() && !session_->errorPending() && script_.passQuietly(point, true))
    return;
  passWithDeeds(point);
}

void QtPlatform::passWithDeeds(PumpPoint point) {
  PassScope pass(script_, point);
  performDeeds(point);
  repaintIfAsked(point);
  if (point == PumpPoint::Activation) {
    PersonEvents& person = session_->person();
    person.activationPolled();
    choiceMade_ = person.choiceWaiting();
  }
  session_->rethrowPending();
}

void QtPlatform::settleDeeds() {
  PassScope pass(user(), PumpPoint::Wait);
  while (performDeeds(PumpPoint::Wait) && !session_->endingNow()) {
  }
}

bool QtPlatform::performDeeds(PumpPoint point) {
  // A deed's own waits (the running-options choice after Interrupt) must not
  // start further deeds underneath it.
  if (performingDeeds_) return false;
  performingDeeds_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{performingDeeds_};
  // Deeds on pictures wait for a moment when none is half drawn; a person's
  // Save As picked meanwhile waits for it too, and so does a pick in a
  // console's menu, so that a replay finds the moment again.
  const bool whole = point != PumpPoint::Drawing && PicturesWhole();
  if (whole) {
    QtFrame frame(*session_);
    graphics_->savePending();
  }
  if (point != PumpPoint::Drawing && consoles_->picksPending()) {
    QtFrame frame(*session_);
    consoles_->pickPending();
  }
  UserScript& u = user();
  if (u.nothingDue()) return false;
  std::vector<Deed> due;
  try {
    due = u.deedsDue(point, whole);
  } catch (...) {
    if (session_->depth == 0) throw;
    session_->fail(std::current_exception());
    return false;
  }
  TfPresen1* statusWindow = status_->statusWindow();
  for (const Deed& deed : due) {
    // A console pick is written when it is carried out, at the wait for OK.
    if (deed.kind != Deed::Kind::Console || deed.placed) u.recordDeed(deed);
    QtFrame frame(*session_);
    // The scripted user's own clicks are no person's.
    status_->scripted = true;
    switch (deed.kind) {
      case Deed::Kind::Interrupt:
        // A disabled button takes no click.
        if (!statusWindow || !statusWindow->isVisible() || !statusWindow->Interrumpir->isEnabled())
          break;
        pendingOption_ = deed.option;
        pendingOptionLine_ = deed.line;
        SendClick(statusWindow->Interrumpir);
        break;
      case Deed::Kind::Expose: graphics_->exposeNumber(deed.window); break;
      case Deed::Kind::CloseStatus:
        if (statusWindow && statusWindow->isVisible()) statusWindow->close();
        break;
      case Deed::Kind::SaveGraphic: graphics_->saveNumber(deed.window, deed.path); break;
      case Deed::Kind::Console:
        // Picked at the next wait for OK, unless the script placed it.
        if (deed.placed) pickInConsole(deed);
        else consoleDeeds_.push_back(deed);
        break;
      case Deed::Kind::PressOk:
        if (statusWindow && statusWindow->isVisible()) {
          SendClick(statusWindow->Button1);
          okPressedByDeed_ = true;
        }
        break;
      case Deed::Kind::ConsoleText:
        if (deed.window >= 0 && deed.window < 3)
          consoles_->setConsoleText(static_cast<ConsoleId>(deed.window),
                                    SplitConsoleText(deed.path));
        break;
      case Deed::Kind::Signal:
        // As the signal itself would: the program's handler takes it.
        signalled_ = true;
        std::raise(deed.window);
        break;
    }
    status_->scripted = false;
  }
  return !due.empty();
}

void QtPlatform::pickInConsole(const Deed& deed) {
  TForm1* c = deed.window >= 0 && deed.window < 3
                  ? consoles_->console(static_cast<ConsoleId>(deed.window))
                  : nullptr;
  if (!c) return;
  if (!deed.placed) user().recordDeed(deed);
  QtFrame frame(*session_);
  consoles_->scripted = true;
  if (deed.path == "save") c->SaveAs1->trigger();
  else if (deed.path == "print") c->Print1->trigger();
  else c->Close1->trigger();
  consoles_->scripted = false;
}

void QtPlatform::performConsoleDeeds() {
  std::vector<Deed> deeds;
  deeds.swap(consoleDeeds_);
  for (const Deed& deed : deeds) pickInConsole(deed);
}

void QtPlatform::waitForEvents(WaitKind kind) {
  PassScope pass(user(), PumpPoint::Wait);
  flushDisplay();
  session_->rethrowPending();
  bool abandoned = false;
  bool acted = false;
  switch (kind) {
    case WaitKind::StatusOK: acted = waitForOk(abandoned); break;
    case WaitKind::RunningOption: acted = waitForOption(); break;
    case WaitKind::GraphicsDialog: acted = waitForDialog(abandoned); break;
  }
  // After acting, only what the action set off is processed: blocking now
  // would hold the program until the next window event.
  processEvents(!acted && !abandoned && !session_->endingNow());
  status_->expectPersonOk(std::nullopt);
  status_->inWaitForOk = false;
  // What a person did in the graphics dialog this round is one round.
  if (kind == WaitKind::GraphicsDialog) recordPersonDialog();
  session_->rethrowPending();
}

// The wait for the status window's OK: the deeds due, then the script's
// OK, or a person's. True when the wait was answered here.
bool QtPlatform::waitForOk(bool& abandoned) {
  bool acted = false;
  // The status window in front of the graphs and consoles, its OK and
  // Interrupt uncovered; the keyboard on OK, so that Return answers, also
  // after a console was shown (Return there would add a line to the
  // text): F6 takes the keyboard to the console to scroll or save it.
  if (okCountInFront_ != status_->okCount()) {
    status_->bringToFront(true);
    okCountInFront_ = status_->okCount();
  }
  // A console's Save As or Print takes the script's next lines (the file
  // or print dialog's answer), after which another deed may stand first.
  okPressedByDeed_ = false;
  for (;;) {
    settleDeeds();
    if (consoleDeeds_.empty() || session_->endingNow()) break;
    performConsoleDeeds();
  }
  if (session_->endingNow()) return false;
  // OK was pressed here by a deed: the wait is over without an answer.
  if (okPressedByDeed_) return true;
  TfPresen1* s = status_->statusWindow();
  InteractionInfo info{Interaction::StatusOK,
                       s ? s->windowTitle().toStdString() : std::string(),
                       s ? s->Mensajes->text().toStdString() : std::string(),
                       "",
                       {},
                       {}};
  if (session_->decide(info, abandoned) && s) {
    QtFrame frame(*session_);
    // The scripted user's OK, written as its answer above: no person's.
    status_->scripted = true;
    SendClick(s->Button1);
    status_->scripted = false;
    acted = true;
  } else if (!abandoned) {
    status_->expectPersonOk(info);  // a person's OK during this round goes to the transcript
  }
  // A second OK in this round is taken by the same wait.
  status_->inWaitForOk = true;
  return acted;
}

// The running options' wait, after an Interrupt: the script's choice, the
// deeds done while the run is held, or a person's. True when answered here.
bool QtPlatform::waitForOption() {
  if (pendingOption_ == 'X') {
    // Closed with its close box: the run stays held here, and the lines
    // after the interrupt are done at this wait.
    pendingOption_ = ' ';
    if (TfPresen2* options = status_->runningOptionsWindow()) {
      QtFrame frame(*session_);
      status_->scripted = true;
      options->close();
      status_->scripted = false;
    }
    return true;
  }
  if (pendingOption_ == ' ' && !user().nothingDue()) {
    // Held: the deeds of this wait (OK, another Interrupt) are done
    // here, though the Interrupt that began it is a deed too.
    const bool outer = performingDeeds_;
    performingDeeds_ = false;
    bool did = false;
    {
      PassScope held(user(), PumpPoint::Wait);
      while (performDeeds(PumpPoint::Wait)) {
        did = true;
        if (session_->endingNow()) break;
      }
    }
    performingDeeds_ = outer;
    if (did && (session_->endingNow() || pendingOption_ == ' ')) return true;
  }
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
      return false;
    }
    Answer a;
    a.kind = Answer::Kind::Option;
    a.option = option;
    a.line = pendingOptionLine_;
    a.fromScript = true;
    user().record({Interaction::RunningOption, "Running options", "", "", {}, {}}, a);
    QtFrame frame(*session_);
    status_->scripted = true;
    SendClick(button);
    status_->scripted = false;
    return true;
  }
  if (session_->unattended && !session_->ending()) {
    try {
      user().defaultFor({Interaction::RunningOption, "Running options", "", "", {}, {}});
    } catch (...) {
      if (session_->depth == 0) throw;
      session_->fail(std::current_exception());
    }
  }
  return false;
}

// One round of the graphics dialog's wait: the script's lines of the round,
// or a person's. True when a line was applied here.
bool QtPlatform::waitForDialog(bool& abandoned) {
  bool acted = false;
  settleDeeds();
  if (session_->endingNow()) return false;
  InteractionInfo info{Interaction::GraphicsDialog, "Graphics dialog", "", "", {}, {}};
  bool usable = graphicsDialogDriver_ || !user().linesExhausted() || session_->unattended;
  if (usable) {
    // A person's round written in a transcript is taken as one round.
    do {
      std::optional<Answer> a = session_->decide(info, abandoned);
      if (!a || !graphicsDialogDriver_) break;
      QtFrame frame(*session_);
      graphicsDialogDriver_(*a);
      acted = true;
    } while (user().sameRoundFollows() && !session_->endingNow());
  }
  return acted;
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
  CloseOpenLoops();
  graphics_->closeAll();
  if (dialog_) dialog_->hide();
  consoles_->hideAll();
  status_->close();
}

}  // namespace tarven
