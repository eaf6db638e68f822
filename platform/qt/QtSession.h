#pragma once
// What the roles of the Qt platform share: the scripted user, the run time's
// window handlers, the depth of Qt's frames below the program and the error
// kept while inside them; and ScriptedWait, the one course every modal wait
// takes.
//
// A ScriptError never travels through Qt's frames: where one arises inside a
// handler or a timer it is kept, the program is asked to end (as if the
// status window had been closed), and the outermost platform call rethrows
// it once Qt has returned.

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Platform.h"
#include "platform/UserScript.h"

class QTimer;
class QWidget;

namespace tarven {

// Closes every open menu and every modal window, innermost first, so that
// each loop below the program unwinds. A box Qt opens inside a dialog of its
// own (the file dialog's "not found" warning) is one of them: closing only
// the innermost would leave the dialog under it waiting for ever.
void CloseOpenLoops();

class QtSession {
 public:
  explicit QtSession(std::unique_ptr<UserScript> user);
  ~QtSession();

  UserScript& user() { return *user_; }
  // Where what a person does on the windows is written.
  PersonEvents& person() { return person_; }

  // The run time's handlers (Platform::setEvents).
  WindowEvents events;
  // Nobody can answer a wait in person (the offscreen platform): every wait
  // the script leaves open takes its default.
  bool unattended = false;
  // Qt frames (event processing, modal loops, clicks) below the program now.
  int depth = 0;
  // Called before every modal wait: the platform repaints what is due and
  // lets the scripted user's deeds that are due happen.
  std::function<void(bool repaint)> beforeWait;
  // Called when a box or dialog the program waited on has closed.
  std::function<void()> afterBox;

  // The answer for an interaction: the script's, else the default when nobody
  // is at the display, else nullopt (a person answers). Throws ScriptError
  // when called outside Qt's frames; inside them it keeps the error, asks the
  // program to end and sets `abandoned`.
  std::optional<Answer> decide(const InteractionInfo& info, bool& abandoned);
  // Keeps an error raised inside Qt's frames and ends the program.
  void fail(std::exception_ptr error);
  // Rethrows a kept error once no Qt frame is below.
  void rethrowPending();
  bool errorPending() const { return static_cast<bool>(pendingError_); }
  // The program ends because of a kept error (waits then take no answer).
  bool ending() const { return ending_; }
  // The program is ending: by an error, a deed or a person closing the
  // status window, or a signal.
  bool endingNow() const;

  // Schedules `act` on the modal window or popup `target` once it is open.
  // The timer lives as long as the caller keeps it (until exec returns).
  std::unique_ptr<QTimer> driveWhenOpen(QWidget* target, bool popup, std::function<void()> act);

 private:
  std::unique_ptr<UserScript> user_;
  PersonEvents& person_;
  std::exception_ptr pendingError_;
  bool ending_ = false;
};

// Around every call into Qt that may run handlers.
class QtFrame {
 public:
  explicit QtFrame(QtSession& session) : depth_(session.depth) { ++depth_; }
  explicit QtFrame(int& depth) : depth_(depth) { ++depth_; }
  ~QtFrame() { --depth_; }
  QtFrame(const QtFrame&) = delete;
  QtFrame& operator=(const QtFrame&) = delete;

 private:
  int& depth_;
};

// One modal wait for the user (a message or input box, a popup menu, a file,
// colour or print dialog), always the same course: what is due is shown and
// done, the answer is taken (from the script, a default, or nobody: a
// person), the window runs its own loop while the scripted user's hands act
// on it, and what a person did goes to the transcript.
//
//   ScriptedWait wait(session, info);
//   if (wait.abandoned()) return fallback;
//   ...build the window...
//   int r = wait.run(&window, false, hands, [&] { return window.exec(); });
//   ...read the result...
//   wait.person(whatThePersonDid);
class ScriptedWait {
 public:
  // `repaint`: the display is brought up to date first.
  ScriptedWait(QtSession& session, InteractionInfo info, bool repaint = true);

  // The program is ending (a deed, a signal, a script that did not fit): no
  // window is shown and the wait returns what it returns when dismissed.
  bool abandoned() const { return abandoned_; }
  // The scripted user's answer; nullopt when a person answers.
  const std::optional<Answer>& scripted() const { return answer_; }
  const InteractionInfo& info() const { return info_; }

  // Runs the window's loop (`exec`); while it runs, `hands` (given only when
  // the scripted user answers) act on `window` once it is open, or on the
  // popup menu `window` when `popup`. Rethrows a kept error once Qt has
  // returned.
  int run(QWidget* window, bool popup, std::function<void()> hands,
          const std::function<int()>& exec);

  // What a person did, written to the transcript; nothing when the scripted
  // user answered or the program is ending.
  void person(Answer answer);

 private:
  QtSession& session_;
  PassScope pass_;  // a wait for the user, from the start to the answer
  InteractionInfo info_;
  std::optional<Answer> answer_;
  bool abandoned_ = false;
};

QString qs(const std::string& s);

// A file a person chose, as a replay elsewhere can use it: relative to the
// working folder when it lies inside it, whole otherwise.
std::string SessionPath(const std::string& path);

}  // namespace tarven
