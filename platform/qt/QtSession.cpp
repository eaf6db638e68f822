#include "platform/qt/QtSession.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include "base/FileIO.h"
#include "platform/qt/QtFrames.h"

namespace tarven {

namespace {

// How long the scripted user looks for a dialog that should have opened.
constexpr int FindEveryMs = 5;
constexpr int FindAttempts = 2000;  // 10 s: far beyond any opening time

}  // namespace

QString qs(const std::string& s) { return QString::fromStdString(s); }

std::string SessionPath(const std::string& path) {
  const QString relative = QDir::current().relativeFilePath(qs(path));
  if (relative.isEmpty() || relative.startsWith("..") || QDir::isAbsolutePath(relative))
    return path;
  return relative.toStdString();
}

void CloseOpenLoops() {
  while (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    if (QApplication::activePopupWidget() == popup) break;
  }
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (!modal->close()) break;
    if (QApplication::activeModalWidget() == modal) break;
  }
}

namespace {
std::unique_ptr<UserScript> Required(std::unique_ptr<UserScript> user) {
  if (!user) throw std::invalid_argument("a platform needs a user's script");
  return user;
}
}  // namespace

QtSession::QtSession(std::unique_ptr<UserScript> user)
    : user_(Required(std::move(user))), person_(user_->person()) {}

QtSession::~QtSession() = default;

void QtSession::fail(std::exception_ptr error) {
  if (!pendingError_) pendingError_ = error;
  // Whatever modal window or menu is open would hold its loop forever.
  CloseOpenLoops();
  if (!ending_) {
    ending_ = true;
    if (events.statusClosed) events.statusClosed();
  }
}

void QtSession::rethrowPending() {
  if (depth == 0 && pendingError_) {
    std::exception_ptr e = pendingError_;
    pendingError_ = nullptr;
    std::rethrow_exception(e);
  }
}

bool QtSession::endingNow() const {
  return ending_ || (events.endRequested && events.endRequested());
}

std::optional<Answer> QtSession::decide(const InteractionInfo& info, bool& abandoned) {
  abandoned = false;
  try {
    // Whatever the program wrote is on disk before it waits for the user.
    OutputFile::FlushAll();
    std::optional<Answer> a = user_->answerFor(info);
    if (!a && unattended) a = user_->defaultFor(info);
    if (a) user_->record(info, *a);
    return a;
  } catch (...) {
    if (depth == 0) throw;
    fail(std::current_exception());
    abandoned = true;
    return std::nullopt;
  }
}

std::unique_ptr<QTimer> QtSession::driveWhenOpen(QWidget* target, bool popup,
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
                      (popup ? std::string("menu") : std::string("dialog")) + " to answer")));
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

// --- ScriptedWait ---------------------------------------------------------------

ScriptedWait::ScriptedWait(QtSession& session, InteractionInfo info, bool repaint)
    : session_(session), pass_(session.user(), PumpPoint::Wait), info_(std::move(info)) {
  if (session_.beforeWait) session_.beforeWait(repaint);
  if (session_.endingNow()) {
    abandoned_ = true;
    return;
  }
  bool abandoned = false;
  answer_ = session_.decide(info_, abandoned);
  abandoned_ = abandoned || session_.ending();
}

int ScriptedWait::run(QWidget* window, bool popup, std::function<void()> hands,
                      const std::function<int()>& exec) {
  std::unique_ptr<QTimer> driver;  // the scripted user, until the window closes
  if (answer_ && hands) driver = session_.driveWhenOpen(window, popup, std::move(hands));
  // A box the program waits on comes to the front with the keyboard, above
  // graphs and consoles alike.
  if (!popup) BringToFrontWhenShown(window);
  int result;
  {
    QtFrame frame(session_);
    result = exec();
  }
  if (!popup && session_.afterBox) session_.afterBox();
  session_.rethrowPending();
  return result;
}

void ScriptedWait::person(Answer answer) {
  // A box that a signal or the status window's close closed was answered
  // by nobody.
  if (answer_ || session_.endingNow()) return;
  session_.person().answered(info_, std::move(answer));
}

}  // namespace tarven
