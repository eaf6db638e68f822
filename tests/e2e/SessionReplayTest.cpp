// A person's session on the real windows, recorded with a transcript, and
// that transcript replayed headless: the same output files, byte for byte.
//
// The program runs in this process on the Qt widgets (offscreen platform)
// with nobody's script: a person played here clicks, types and picks on the
// widgets as someone at the display does, through the window system's
// events. The replay is the built program, `--headless --script TRANSCRIPT`.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProcessState.h"
#include "app/Session.h"
#include "app/StepRecorder.h"
#include "base/Errors.h"
#include "e2e/ProgramRun.h"
#include "interaction/MessagePump.h"
#include "interaction/StatusWindow.h"
#include "model/PredPrey.h"
#include "platform/qt/QtConsoleWindow.h"
#include "platform/qt/QtGraphicWindows.h"
#include "platform/qt/QtGraphicsDialog.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtStatusWindows.h"
#include "platform/script/ScriptedUser.h"
#include "run/MainLoop.h"
#include "support/OffscreenApplication.h"
#include "support/Transcript.h"

using namespace tarven;
using namespace tarven::e2e;
namespace fs = std::filesystem;

namespace {

// The real windows with a person at the display. It tells the person which
// wait is under way, and lets the person click Interrupt at a chosen node
// activation: the click arrives through the window system while the run
// processes messages at that activation's poll.
class PersonsPlatform : public QtPlatform {
 public:
  explicit PersonsPlatform(std::unique_ptr<ScriptedUser> user)
      : QtPlatform(std::move(user), /*personAtDisplay=*/true) {}

  std::vector<long> interruptAt;  // activations, counted from the start
  std::optional<WaitKind> waiting;
  bool inWait = false;      // inside a wait for the user now
  int dialogRounds = 0;     // rounds of the graphics dialog's wait so far
  int optionRounds = 0;     // rounds of the running options' wait so far
  int optionChosenIn = -1;  // the round a running option was last chosen in

  void pump(PumpPoint point) override {
    if (clickInterruptNow(point)) return QtPlatform::pump(point);
    QtPlatform::pump(point);
  }
  void skipPump(PumpPoint point) override {
    // The run processes messages only now and then; at the chosen activation
    // it does, as a click there would be seen.
    if (clickInterruptNow(point)) return QtPlatform::pump(point);
    QtPlatform::skipPump(point);
  }
  void waitForEvents(WaitKind kind) override {
    waiting = kind;
    if (kind == WaitKind::GraphicsDialog) ++dialogRounds;
    if (kind == WaitKind::RunningOption) ++optionRounds;
    struct InWait {
      bool& flag;
      bool outer;
      explicit InWait(bool& f) : flag(f), outer(f) { flag = true; }
      ~InWait() { flag = outer; }
    } in(inWait);
    QtPlatform::waitForEvents(kind);
    // A wait for OK goes on round after round until OK is pressed.
    if (kind != WaitKind::StatusOK) waiting.reset();
  }
  void okPressed() { waiting.reset(); }

 private:
  bool clickInterruptNow(PumpPoint point) {
    if (point != PumpPoint::Activation) return false;
    ++activations_;
    if (std::find(interruptAt.begin(), interruptAt.end(), activations_) == interruptAt.end())
      return false;
    QPushButton* button = statusWindow()->Interrumpir;
    QMetaObject::invokeMethod(
        qApp, [button] { QTest::mouseClick(button, Qt::LeftButton); }, Qt::QueuedConnection);
    return true;
  }
  long activations_ = 0;
};

// One thing the person does once what it waits for is on screen.
struct Step {
  std::string what;
  std::function<bool()> ready;
  std::function<void()> act;
};

// Plays the steps in order, looking at the screen every few milliseconds as
// the program processes messages. Each act is posted, not done inside the
// look, so that a modal dialog it opens runs its own loop freely.
//
// The person waits on what the program shows, however slowly it comes: a
// step is given up only when the program itself waits for the user (a wait
// for OK, running options or the graphics dialog, a box, a dialog or a
// menu) and has shown the same thing for many looks in a row without the
// step becoming ready. Nothing changes on the screen then until someone
// acts, so the person is stuck; the stall names the step and what the
// program showed.
class Person {
 public:
  Person(PersonsPlatform& p, std::vector<Step> steps) : p_(p), steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start(5);
  }
  std::size_t done() const { return next_; }
  std::size_t count() const { return steps_.size(); }
  // Why the person gave up; the step waited for when the program ended first.
  std::string stall() const {
    if (!stall_.empty()) return stall_;
    return next_ < steps_.size() ? "the program ended before: " + steps_[next_].what : "";
  }

 private:
  // What the program shows while it waits for the user; empty while it runs.
  std::string shown() const {
    std::string what;
    if (QWidget* w = QApplication::activePopupWidget())
      what = "menu " + w->objectName().toStdString();
    else if (QWidget* m = QApplication::activeModalWidget())
      what =
          "modal " + m->objectName().toStdString() + " \"" + m->windowTitle().toStdString() + "\"";
    else if (p_.inWait && p_.waiting)
      what = p_.waiting == WaitKind::StatusOK        ? "wait for OK"
             : p_.waiting == WaitKind::RunningOption ? "running options"
                                                     : "graphics dialog";
    if (what.empty()) return what;
    if (TfPresen1* s = p_.statusWindow())
      what += " (status \"" + s->Mensajes->text().toStdString() + "\")";
    return what;
  }

  void look() {
    if (next_ >= steps_.size() || posted_) return;
    if (!steps_[next_].ready()) {
      const std::string now = shown();
      if (now.empty() || now != lastShown_) {
        lastShown_ = now;
        idleLooks_ = 0;
        return;
      }
      // A thousand looks at one unchanging wait: far more than any widget
      // needs to settle, however loaded the machine.
      if (++idleLooks_ < 1000) return;
      timer_.stop();
      stall_ = "stalled waiting for: " + steps_[next_].what + "; the program showed: " + now;
      // End the program as a person would.
      if (TfPresen1* s = p_.statusWindow()) s->close();
      return;
    }
    idleLooks_ = 0;
    lastShown_.clear();
    posted_ = true;
    std::function<void()> act = steps_[next_].act;
    ++next_;
    QMetaObject::invokeMethod(
        qApp,
        [this, act] {
          posted_ = false;
          act();
        },
        Qt::QueuedConnection);
  }

  PersonsPlatform& p_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  bool posted_ = false;
  QTimer timer_;
  std::string lastShown_;
  int idleLooks_ = 0;
  std::string stall_;
};

QWidget* modal(const char* name) {
  QWidget* w = QApplication::activeModalWidget();
  return w && w->isVisible() && w->objectName() == name ? w : nullptr;
}

class SessionReplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::EnsureOffscreenApplication("predprey"); }
  void SetUp() override {
    ResetProcessState();
    oldDir_ = fs::current_path();
    fs::current_path(session_.path());
  }
  void TearDown() override {
    fs::current_path(oldDir_);
    ResetProcessState();
  }

  // The program, as a session runs it, on the person's windows.
  // `whileEnding`: what happens after the program chose to end, before its
  // files close.
  int runSession(std::unique_ptr<PersonsPlatform> owned,
                 const std::function<std::vector<Step>(PersonsPlatform&)>& steps,
                 const std::function<void()>& whileEnding = {}) {
    PersonsPlatform& p = *owned;
    setPlatform(std::move(owned));
    ProgramTitle = "predprey";
    InstallPredPreyModel();
    StartRecording("steps.txt");
    Person person(p, steps(p));
    int status = 0;
    try {
      RunProgram({});
    } catch (const ProgramEnd& end) {
      status = end.status;
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      status = 1;
    }
    if (whileEnding) whileEnding();
    platform().programEnds(status);
    EXPECT_EQ(CloseSessionFiles(status), status);
    // Where the session ended, and a fingerprint of each of its files.
    EXPECT_EQ(static_cast<ScriptedUser&>(p.user()).finishSession(status), status);
    EXPECT_EQ(person.done(), person.count()) << person.stall();
    setPlatform(nullptr);
    return status;
  }

  ProgramDir session_;
  fs::path oldDir_;
};

// Person's moves on the windows.
Step okAt(PersonsPlatform& p, const std::string& message) {
  return {"OK at \"" + message + "\"",
          [&p, message] {
            TfPresen1* s = p.statusWindow();
            return p.waiting == WaitKind::StatusOK && !QApplication::activeModalWidget() &&
                   !QApplication::activePopupWidget() && s &&
                   s->Mensajes->text().toStdString() == message;
          },
          [&p] {
            p.okPressed();
            QTest::mouseClick(p.statusWindow()->Button1, Qt::LeftButton);
          }};
}

Step pick(const char* menuName, const QString& item) {
  return {std::string("pick \"") + item.toStdString() + "\"",
          [menuName] {
            QWidget* w = QApplication::activePopupWidget();
            return w && w->isVisible() && w->objectName() == menuName;
          },
          [item] {
            auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* a : m->actions())
              if (a->text() == item) {
                QTest::mouseMove(m, m->actionGeometry(a).center());
                QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
              }
          }};
}

Step inputBox(const std::string& prompt, const QString& typed = {}) {
  return {"input box \"" + prompt + "\"",
          [prompt] {
            auto* d = qobject_cast<QInputDialog*>(modal("InputBox"));
            return d && d->labelText().toStdString() == prompt;
          },
          [typed] {
            auto* d = qobject_cast<QInputDialog*>(modal("InputBox"));
            auto* edit = d->findChild<QLineEdit*>();
            if (!typed.isEmpty()) {
              edit->selectAll();
              QTest::keyClicks(edit, typed);
            }
            QTest::keyClick(edit, Qt::Key_Return);
          }};
}

// A choice in the running options, once per Interrupt: right after the
// choice before it the window is still on view for the rest of that round
// (on a slow build long enough for the person to look), and a second click
// then would land on the Interrupt already answered.
Step runningOption(PersonsPlatform& p, char option) {
  return {std::string("running option ") + option,
          [&p] {
            TfPresen2* o = p.runningOptionsWindow();
            return o && o->isVisible() && p.waiting == WaitKind::RunningOption &&
                   p.optionRounds != p.optionChosenIn;
          },
          [&p, option] {
            p.optionChosenIn = p.optionRounds;
            QTest::mouseClick(p.runningOptionsWindow()->button(option), Qt::LeftButton);
          }};
}

// A file dialog: the name typed into its name field, then Enter.
Step fileDialog(const char* name, const QString& file) {
  return {std::string("file dialog ") + name + ": " + file.toStdString(),
          [name] { return modal(name); },
          [name, file] {
            auto* edit = modal(name)->findChild<QLineEdit*>("fileNameEdit");
            edit->setFocus();
            QTest::keyClicks(edit, file);
            QTest::keyClick(edit, Qt::Key_Return);
          }};
}

// Something done during the wait for OK now under way (before its OK).
Step duringWaitForOk(PersonsPlatform& p, const std::string& message, const std::string& what,
                     std::function<void()> act) {
  return {what,
          [&p, message] {
            TfPresen1* s = p.statusWindow();
            return p.waiting == WaitKind::StatusOK && !QApplication::activeModalWidget() && s &&
                   s->Mensajes->text().toStdString() == message;
          },
          std::move(act)};
}

QtGraphicsDialog& dialogOf(PersonsPlatform& p) {
  return *static_cast<QtGraphicsDialog*>(p.graphicsDialogView());
}

void clickEntry(QListWidget* list, const QString& text, Qt::KeyboardModifiers mods) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text().trimmed() == text)
      QTest::mouseClick(list->viewport(), Qt::LeftButton, mods,
                        list->visualItemRect(list->item(i)).center());
}

// A click on a button of the graphics dialog (after `before`), each in a
// round of the dialog's wait of its own, as a person's clicks come.
Step dialogClick(PersonsPlatform& p, DialogButton button, std::function<void()> before = {}) {
  static int lastRound = 0;
  return {"graphics dialog button " + std::to_string(static_cast<int>(button)),
          [&p, button] {
            QPushButton* b = dialogOf(p).Buttons[static_cast<int>(button)];
            if (p.waiting != WaitKind::GraphicsDialog || p.dialogRounds == lastRound ||
                !b->isEnabled() || !b->isVisible())
              return false;
            lastRound = p.dialogRounds;
            return true;
          },
          [&p, button, before] {
            if (before) before();
            QTest::mouseClick(dialogOf(p).Buttons[static_cast<int>(button)], Qt::LeftButton);
          }};
}

// Every line of a transcript but its source column (the replay's come from
// its script's lines) and the screen's size, which only the real windows
// write.
std::vector<std::string> withoutSources(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    if (l.rfind("setting\t", 0) == 0) continue;
    out.push_back(l.substr(0, l.rfind('\t')));
  }
  return out;
}

// A transcript's interactions, one a line, without its checkpoints.
std::string interactions(const std::string& text) {
  std::string out;
  for (const std::string& l : tarven::testing::TranscriptLines(text)) out += l + "\n";
  return out;
}

// The same, the checkpoints included.
std::vector<std::string> withoutSources(const std::string& text) {
  return withoutSources(tarven::testing::AllTranscriptLines(text));
}

// The session replayed headless in a folder of its own, with the same input
// files: the same status, the same files byte for byte, and the same
// transcript, checkpoints included, apart from the sources and the screen.
void expectReplayedExactly(const ProgramDir& session, int status,
                           const std::vector<std::string>& inputs,
                           const std::vector<std::string>& outputs) {
  ProgramDir replay;
  for (const std::string& f : inputs) replay.write(f, session.read(f));
  const std::string transcript = session.read("transcript.txt");
  const RunResult r = replay.run({"--headless", "--record", "steps.txt"}, transcript);
  EXPECT_EQ(r.status, status) << r.err << "\n" << transcript;
  for (const std::string& file : outputs) {
    EXPECT_TRUE(fs::exists(session.file(file))) << file;
    EXPECT_TRUE(session.read(file) == replay.read(file)) << file << " differs";
  }
  EXPECT_EQ(::testing::PrintToString(withoutSources(replay.read("transcript.txt"))),
            ::testing::PrintToString(withoutSources(transcript)));
}

// Start, the model's prompts (one value typed), a run interrupted twice at
// chosen activations (Activate Trace, then Go To Menu), the future event
// list saved from the trace console, the run to its end, a graph saved, a
// round of the graphics dialog on a data file, its graph saved, Quit.
TEST_F(SessionReplay, APersonsDesktopSessionReplaysHeadlessToTheSameBytes) {
  session_.write("data.txt",
                 "TIME\nRABBITS\nFOXES\n#\n0 1000 750\n1 1100 700\n2 1300 720\n"
                 "3 1250 800\n");
  auto user = std::make_unique<ScriptedUser>();
  user->openTranscript("transcript.txt");
  auto platform = std::make_unique<PersonsPlatform>(std::move(user));
  platform->interruptAt = {40, 70};
  const int status = runSession(std::move(platform), [](PersonsPlatform& p) {
    auto save = [&p](int number) {
      return [&p, number] {
        auto& graphs = p.graphicWindows();
        graphs.window(graphs.handleOfNumber(number))->Save1->trigger();
      };
    };
    return std::vector<Step>{
        okAt(p, "Start"),
        pick("MenuEnSal", "&Initialize and run"),
        inputBox("RABBITS INITIAL"),
        inputBox("FOXES   INITIAL", "800"),
        inputBox("RABBITS MAXIMUM"),
        pick("MenuPrin", "&Continue"),
        runningOption(p, 'T'),
        runningOption(p, 'M'),
        okAt(p, "Continue"),
        pick("MenuPrin", "display &Future Event List"),
        duringWaitForOk(p, "Continue", "Save As in the trace console",
                        [&p] { p.console(ConsoleId::Trace)->SaveAs1->trigger(); }),
        fileDialog("SaveDialog1", "fel.txt"),
        okAt(p, "Continue"),
        pick("MenuPrin", "&Continue"),
        pick("MenuStat", "&Menu"),
        pick("MenuEnSal", "&Graphic"),
        duringWaitForOk(p, "Closing Graphics", "Save As of the run's first graph", save(1)),
        fileDialog("SavePictureDialog1", "run.bmp"),
        okAt(p, "Closing Graphics"),
        okAt(p, "Continue"),
        okAt(p, "Continue"),
        fileDialog("OpenDialog1", "data.txt"),
        dialogClick(p, DialogButton::Add,
                    [&p] {
                      clickEntry(dialogOf(p).ListBox1, "RABBITS", Qt::NoModifier);
                      clickEntry(dialogOf(p).ListBox1, "FOXES", Qt::ControlModifier);
                    }),
        dialogClick(p, DialogButton::Accept),
        // RABBITS' maximum typed into the grid as a person does, then Apply.
        dialogClick(p, DialogButton::Apply,
                    [&p] {
                      QTableWidget* g = dialogOf(p).Grids[1];
                      QTableWidgetItem* item = g->item(0, 1);
                      const QPoint at = g->visualItemRect(item).center();
                      QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
                      QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
                      auto* editor =
                          qobject_cast<QLineEdit*>(g->indexWidget(g->indexFromItem(item)));
                      if (!editor) return ADD_FAILURE() << "no editor in the grid's cell";
                      editor->selectAll();
                      QTest::keyClicks(editor, "3000");
                      QTest::keyClick(editor, Qt::Key_Return);
                    }),
        dialogClick(p, DialogButton::Finish),
        okAt(p, "Closing Graphics"),
        duringWaitForOk(p, "Continue", "Save As of the data file's graph", save(1)),
        fileDialog("SavePictureDialog1", "graph.bmp"),
        okAt(p, "Continue"),
        pick("MenuEnSal", "&Quit"),
    };
  });
  ASSERT_EQ(status, 0);

  const std::string transcript = interactions(session_.read("transcript.txt"));
  // The person's Interrupts, where they took effect, and their choices.
  EXPECT_NE(transcript.find("deed\t\t\t\tinterrupt 40 T\tperson\n"
                            "running-options\tRunning options\t\t\toption T\tperson\n"
                            "deed\t\t\t\tinterrupt 30 M\tperson\n"),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("deed\t\t\t\tat wait console trace save\tperson\n"
                            "save-dialog\tSave As\t\t\tfile fel.txt\tperson\n"),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("\tdialog add\tperson\n"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("\tdialog cell 1 1 3000\tperson\n"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("at wait save 1 graph.bmp\tperson\n"), std::string::npos) << transcript;

  ProgramDir replay;
  replay.write("data.txt", session_.read("data.txt"));
  const RunResult r =
      replay.run({"--headless", "--record", "steps.txt"}, session_.read("transcript.txt"));
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* file : {"$CON1", "$CON2", "steps.txt", "fel.txt", "run.bmp", "graph.bmp"}) {
    ASSERT_TRUE(fs::exists(session_.file(file))) << file;
    EXPECT_TRUE(session_.read(file) == replay.read(file)) << file << " differs";
  }
  EXPECT_FALSE(session_.read("graph.bmp").empty());
  // The replay met every wait and did every deed where the session did.
  EXPECT_EQ(::testing::PrintToString(withoutSources(replay.read("transcript.txt"))),
            ::testing::PrintToString(withoutSources(session_.read("transcript.txt"))));
}

// The running options closed with their close box, then, while the run is
// held, OK and a second Interrupt: the steps both held-run cases play.
std::vector<Step> holdThenInterruptAgain(PersonsPlatform& p) {
  auto held = [&p] {
    TfPresen2* o = p.runningOptionsWindow();
    return p.waiting == WaitKind::RunningOption && o && !o->isVisible();
  };
  return {
      {"close the running options",
       [&p] {
         TfPresen2* o = p.runningOptionsWindow();
         return o && o->isVisible();
       },
       [&p] { p.runningOptionsWindow()->close(); }},
      {"OK while the run is held", held,
       [&p] { QTest::mouseClick(p.statusWindow()->Button1, Qt::LeftButton); }},
      {"Interrupt again while the run is held", held,
       [&p] { QTest::mouseClick(p.statusWindow()->Interrumpir, Qt::LeftButton); }},
  };
}

// Interrupt, then the running options closed with their close box: the run
// stays held in that wait, where the person presses OK, clicks Interrupt
// again and goes to the menu. The replay holds, presses and interrupts at
// the same places, and so writes the same record.
TEST_F(SessionReplay, AnInterruptWhoseOptionsWereClosedHoldsTheRunInTheReplayToo) {
  auto user = std::make_unique<ScriptedUser>();
  user->openTranscript("transcript.txt");
  auto platform = std::make_unique<PersonsPlatform>(std::move(user));
  platform->interruptAt = {40};
  const int status = runSession(std::move(platform), [](PersonsPlatform& p) {
    std::vector<Step> steps{
        okAt(p, "Start"),
        pick("MenuEnSal", "&Initialize and run"),
        inputBox("RABBITS INITIAL"),
        inputBox("FOXES   INITIAL"),
        inputBox("RABBITS MAXIMUM"),
        pick("MenuPrin", "&Continue"),
    };
    for (Step& step : holdThenInterruptAgain(p)) steps.push_back(std::move(step));
    steps.push_back(runningOption(p, 'M'));
    steps.push_back({"close the status window at the run menu",
                     [] {
                       QWidget* w = QApplication::activePopupWidget();
                       return w && w->isVisible() && w->objectName() == "MenuPrin";
                     },
                     [&p] { p.statusWindow()->close(); }});
    return steps;
  });
  ASSERT_EQ(status, 0);
  const std::string t = interactions(session_.read("transcript.txt"));
  EXPECT_NE(t.find("\tinterrupt 40 X\tperson\n"), std::string::npos) << t;
  EXPECT_NE(t.find("\tat wait press-ok\tperson\n"), std::string::npos) << t;
  EXPECT_NE(t.find("\tat wait interrupt M\tperson\n"
                   "running-options\tRunning options\t\t\toption M\tperson\n"),
            std::string::npos)
      << t;
  expectReplayedExactly(session_, status, {}, {"$CON1", "steps.txt"});
}

// The same, with the Interrupt clicked while the program waits for OK (the
// future event list shown): no run's poll took it, so it is written at the
// wait, where the replay clicks it too.
TEST_F(SessionReplay, AnInterruptAtAWaitForOkWhoseOptionsWereClosedReplays) {
  auto user = std::make_unique<ScriptedUser>();
  user->openTranscript("transcript.txt");
  const int status =
      runSession(std::make_unique<PersonsPlatform>(std::move(user)), [](PersonsPlatform& p) {
        std::vector<Step> steps{
            okAt(p, "Start"),
            pick("MenuEnSal", "&Initialize and run"),
            inputBox("RABBITS INITIAL"),
            inputBox("FOXES   INITIAL"),
            inputBox("RABBITS MAXIMUM"),
            pick("MenuPrin", "display &Future Event List"),
            // Clicked as the button's own click: the click's wait runs
            // inside it.
            duringWaitForOk(p, "Continue", "Interrupt at the wait for OK",
                            [&p] { p.statusWindow()->Interrumpir->click(); }),
        };
        for (Step& step : holdThenInterruptAgain(p)) steps.push_back(std::move(step));
        steps.push_back(runningOption(p, 'M'));
        steps.push_back(pick("MenuPrin", "&Quit"));
        return steps;
      });
  ASSERT_EQ(status, 0);
  const std::string t = interactions(session_.read("transcript.txt"));
  EXPECT_NE(t.find("\tat wait interrupt X\tperson\n"), std::string::npos) << t;
  expectReplayedExactly(session_, status, {}, {"$CON1", "$CON2", "steps.txt"});
}

// Two Interrupts at one wait for OK, each with its choice (Activate Trace,
// then Suspend Trace, which the first enabled): both are written at the
// wait, the first not lost to the second.
TEST_F(SessionReplay, TwoInterruptsAtOneWaitForOkAreBothWritten) {
  auto user = std::make_unique<ScriptedUser>();
  user->openTranscript("transcript.txt");
  const int status =
      runSession(std::make_unique<PersonsPlatform>(std::move(user)), [](PersonsPlatform& p) {
        auto interrupt = [&p](const char* what) {
          return duringWaitForOk(p, "Continue", what,
                                 [&p] { p.statusWindow()->Interrumpir->click(); });
        };
        return std::vector<Step>{
            okAt(p, "Start"),
            pick("MenuEnSal", "&Initialize and run"),
            inputBox("RABBITS INITIAL"),
            inputBox("FOXES   INITIAL"),
            inputBox("RABBITS MAXIMUM"),
            pick("MenuPrin", "display &Future Event List"),
            interrupt("the first Interrupt at the wait for OK"),
            runningOption(p, 'T'),
            interrupt("the second Interrupt at the same wait"),
            runningOption(p, 'U'),
            okAt(p, "Continue"),
            pick("MenuPrin", "&Quit"),
        };
      });
  ASSERT_EQ(status, 0);
  const std::string t = interactions(session_.read("transcript.txt"));
  EXPECT_NE(t.find("\tat wait interrupt T\tperson\n"
                   "running-options\tRunning options\t\t\toption T\tperson\n"
                   "deed\t\t\t\tat wait interrupt U\tperson\n"),
            std::string::npos)
      << t;
  expectReplayedExactly(session_, status, {}, {"$CON1", "$CON2", "steps.txt"});
}

// A script begins the session on the real windows and a person goes on
// where it ends: the script's own OKs are no person's, the text the person
// types into a console before its Save As is the text saved, and both
// replay.
TEST_F(SessionReplay, AScriptThenAPersonWhoEditsAConsoleReplayExactly) {
  auto user = ScriptedUser::fromText("ok\nmenu 1\nok\nok\nok\nmenu 1\ninterrupt 40 M\n");
  user->openTranscript("transcript.txt");
  const int status =
      runSession(std::make_unique<PersonsPlatform>(std::move(user)), [](PersonsPlatform& p) {
        // The person takes over once the script has run out: the run menu
        // of the script's Interrupt.
        Step fel = pick("MenuPrin", "display &Future Event List");
        fel.ready = [&p, ready = fel.ready] { return p.user().exhausted() && ready(); };
        return std::vector<Step>{
            fel,
            duringWaitForOk(p, "Continue", "edit the trace console, then its Save As",
                            [&p] {
                              QPlainTextEdit* text = p.console(ConsoleId::Trace)->Memo1;
                              text->moveCursor(QTextCursor::Start);
                              QTest::keyClicks(text, "edited by hand ");
                              p.console(ConsoleId::Trace)->SaveAs1->trigger();
                            }),
            fileDialog("SaveDialog1", "fel.txt"),
            duringWaitForOk(p, "Continue", "close the status window",
                            [&p] { p.statusWindow()->close(); }),
        };
      });
  ASSERT_EQ(status, 0);
  const std::string t = interactions(session_.read("transcript.txt"));
  EXPECT_EQ(t.find("press-ok"), std::string::npos) << t;
  EXPECT_NE(t.find("\tat wait console-text trace edited by hand "), std::string::npos) << t;
  EXPECT_EQ(session_.read("fel.txt").rfind("edited by hand ", 0), 0u) << session_.read("fel.txt");
  expectReplayedExactly(session_, status, {}, {"$CON1", "$CON2", "steps.txt", "fel.txt"});
}

// Enter in a range cell the person emptied: "Invalid number", and the
// transcript holds the emptied cell that brings it, so the replay meets the
// same box.
TEST_F(SessionReplay, AnEmptiedRangeCellEnteredReplaysItsErrorBox) {
  session_.write("data.txt", "TIME\nRABBITS\nFOXES\n#\n0 1000 750\n1 1100 700\n2 1300 720\n");
  auto user = std::make_unique<ScriptedUser>();
  user->openTranscript("transcript.txt");
  const int status =
      runSession(std::make_unique<PersonsPlatform>(std::move(user)), [](PersonsPlatform& p) {
        // The minimum emptied and left for the maximum (Enter there, not
        // typed into), then Enter back in the empty minimum, not typed into.
        auto emptyTheRangeMinimum = [&p] {
          QTableWidget* g = dialogOf(p).Grids[2];
          auto centre = [g](int col) { return g->visualItemRect(g->item(0, col)).center(); };
          QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centre(0));
          QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, centre(0));
          auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->indexFromItem(g->item(0, 0))));
          if (!editor) return ADD_FAILURE() << "no editor in the range's cell";
          editor->selectAll();
          QTest::keyClick(editor, Qt::Key_Delete);
          QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centre(1));
          QTest::keyClick(g, Qt::Key_Return);
          QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centre(0));
          QTest::keyClick(g, Qt::Key_Return);
        };
        return std::vector<Step>{
            okAt(p, "Start"),
            pick("MenuEnSal", "&Graphic"),
            fileDialog("OpenDialog1", "data.txt"),
            dialogClick(p, DialogButton::Add,
                        [&p] { clickEntry(dialogOf(p).ListBox1, "RABBITS", Qt::NoModifier); }),
            dialogClick(p, DialogButton::Accept),
            {"the range's minimum emptied and entered",
             [&p] {
               return p.waiting == WaitKind::GraphicsDialog &&
                      dialogOf(p).Buttons[static_cast<int>(DialogButton::Apply)]->isEnabled();
             },
             emptyTheRangeMinimum},
            {"OK in the error box", [] { return modal("MessageBox"); },
             [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); }},
            dialogClick(p, DialogButton::Apply),
            dialogClick(p, DialogButton::Finish),
            okAt(p, "Closing Graphics"),
            okAt(p, "Continue"),
            pick("MenuEnSal", "&Quit"),
        };
      });
  ASSERT_EQ(status, 0);
  const std::string t = session_.read("transcript.txt");
  EXPECT_NE(t.find("message-box\tError\tInvalid number"), std::string::npos) << t;
  expectReplayedExactly(session_, status, {"data.txt"}, {"$CON1", "steps.txt"});
}

// Enter in a cell of the variables' grid before Accept: the grid takes no
// typing yet, but the Enter is the person's and replays.
TEST_F(SessionReplay, EnterInTheGridBeforeAcceptReplays) {
  session_.write("data.txt", "TIME\nRABBITS\nFOXES\n#\n0 1000 750\n1 1100 700\n");
  auto user = std::make_unique<ScriptedUser>();
  user->openTranscript("transcript.txt");
  const int status =
      runSession(std::make_unique<PersonsPlatform>(std::move(user)), [](PersonsPlatform& p) {
        return std::vector<Step>{
            okAt(p, "Start"),
            pick("MenuEnSal", "&Graphic"),
            fileDialog("OpenDialog1", "data.txt"),
            dialogClick(p, DialogButton::Finish,
                        [&p] {
                          QTableWidget* g = dialogOf(p).Grids[1];
                          const QPoint at = g->visualItemRect(g->item(2, 1)).center();
                          QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
                          QTest::keyClick(g, Qt::Key_Return);
                        }),
            pick("MenuEnSal", "&Quit"),
        };
      });
  ASSERT_EQ(status, 0);
  EXPECT_NE(session_.read("transcript.txt").find("\tdialog cell 3 1 "), std::string::npos)
      << session_.read("transcript.txt");
  expectReplayedExactly(session_, status, {"data.txt"}, {"$CON1", "steps.txt"});
}

// A menu dismissed with Escape is shown again after a pass of the program:
// the dismissal is written, so that the replay makes that pass too and
// counts the places of later deeds as the session did.
TEST_F(SessionReplay, AMenuDismissedIsWrittenAndReplays) {
  auto user = std::make_unique<ScriptedUser>();
  user->openTranscript("transcript.txt");
  const int status =
      runSession(std::make_unique<PersonsPlatform>(std::move(user)), [](PersonsPlatform& p) {
        return std::vector<Step>{
            okAt(p, "Start"),
            {"Escape in the main menu",
             [] {
               QWidget* w = QApplication::activePopupWidget();
               return w && w->isVisible() && w->objectName() == "MenuEnSal";
             },
             [] { QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape); }},
            pick("MenuEnSal", "&Quit"),
        };
      });
  ASSERT_EQ(status, 0);
  const std::string t = interactions(session_.read("transcript.txt"));
  EXPECT_NE(t.find("\tcancel\tperson\npopup-menu\tmain menu\t"), std::string::npos) << t;
  expectReplayedExactly(session_, status, {}, {"$CON1"});
}

// The window system asks a graph for a repaint right after an Add with
// nothing chosen, and again right after the dialog's Finish: each repaint is
// written where a replay reaches it, never at a point of the run that the
// dialog's rounds do not have.
TEST_F(SessionReplay, RepaintsRightAfterAnEmptyAddAndAfterFinishReplay) {
  session_.write("data.txt", "TIME\nRABBITS\nFOXES\n#\n0 1000 750\n1 1100 700\n2 1300 720\n");
  auto user = std::make_unique<ScriptedUser>();
  user->openTranscript("transcript.txt");
  const int status =
      runSession(std::make_unique<PersonsPlatform>(std::move(user)), [](PersonsPlatform& p) {
        // What the window system sends when part of a window comes into view.
        auto exposeGraph = [&p] {
          auto& graphs = p.graphicWindows();
          QWidget* w = graphs.window(graphs.handleOfNumber(1));
          if (!w || !w->windowHandle()) return ADD_FAILURE() << "no graph window 1";
          QExposeEvent e(QRegion(0, 0, 40, 40));
          QCoreApplication::sendEvent(w->windowHandle(), &e);
        };
        return std::vector<Step>{
            okAt(p, "Start"),
            pick("MenuEnSal", "&Graphic"),
            fileDialog("OpenDialog1", "data.txt"),
            dialogClick(p, DialogButton::Add,
                        [&p] { clickEntry(dialogOf(p).ListBox1, "RABBITS", Qt::NoModifier); }),
            dialogClick(p, DialogButton::Accept),
            dialogClick(p, DialogButton::Apply),
            // Add with nothing chosen in the variables' list, then the repaint.
            {"an empty Add, then a repaint",
             [&p] {
               QPushButton* b = dialogOf(p).Buttons[static_cast<int>(DialogButton::Add)];
               return p.waiting == WaitKind::GraphicsDialog && b->isEnabled() && b->isVisible() &&
                      p.graphicWindows().handleOfNumber(1) != 0;
             },
             [&p, exposeGraph] {
               dialogOf(p).ListBox1->clearSelection();
               QTest::mouseClick(dialogOf(p).Buttons[static_cast<int>(DialogButton::Add)],
                                 Qt::LeftButton);
               exposeGraph();
             }},
            dialogClick(p, DialogButton::Finish),
            {"a repaint right after Finish",
             [&p] { return p.waiting == WaitKind::StatusOK && !QApplication::activeModalWidget(); },
             exposeGraph},
            okAt(p, "Closing Graphics"),
            okAt(p, "Continue"),
            pick("MenuEnSal", "&Quit"),
        };
      });
  ASSERT_EQ(status, 0);
  const std::string t = interactions(session_.read("transcript.txt"));
  EXPECT_NE(t.find("expose 1\tperson\n"), std::string::npos) << t;
  expectReplayedExactly(session_, status, {"data.txt"}, {"$CON1", "steps.txt"});
}

// A data file the graphics dialog refuses is named in the error box as the
// person chose it, relative to the working folder, as the replay names it.
TEST_F(SessionReplay, ABadDataFileIsNamedAsTheReplayNamesIt) {
  session_.write("bad.txt", "TIME\nRABBITS\n#\n0 x\n");
  auto user = std::make_unique<ScriptedUser>();
  user->openTranscript("transcript.txt");
  const int status =
      runSession(std::make_unique<PersonsPlatform>(std::move(user)), [](PersonsPlatform& p) {
        return std::vector<Step>{
            okAt(p, "Start"),
            pick("MenuEnSal", "&Graphic"),
            fileDialog("OpenDialog1", "bad.txt"),
            {"OK in the error box", [] { return modal("MessageBox"); },
             [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); }},
            pick("MenuEnSal", "&Quit"),
        };
      });
  ASSERT_EQ(status, 0);
  const std::string t = session_.read("transcript.txt");
  EXPECT_NE(t.find("message-box\tError\t"), std::string::npos) << t;
  EXPECT_EQ(t.find(session_.file("bad.txt").string()), std::string::npos) << t;
  expectReplayedExactly(session_, status, {"bad.txt"}, {"$CON1", "steps.txt"});
}

}  // namespace

namespace {

void onSignal(int sig) { RequestEndBySignal(sig); }

// SIGTERM taken as the program takes it (a request to end the run) while
// in scope.
class SigtermEndsTheRun {
 public:
  SigtermEndsTheRun() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &old_);
  }
  ~SigtermEndsTheRun() { restore(); }
  SigtermEndsTheRun(const SigtermEndsTheRun&) = delete;
  SigtermEndsTheRun& operator=(const SigtermEndsTheRun&) = delete;
  void restore() { sigaction(SIGTERM, &old_, nullptr); }

 private:
  struct sigaction old_ {};
};

// A signal that arrives while a message box waits closes the box: that is
// no person's answer, and the transcript says where the signal came instead,
// so that the replay ends there too, with the same status and files.
TEST_F(SessionReplay, ASignalDuringAMessageBoxIsWrittenAsTheSignalNotAsAnAnswer) {
  SigtermEndsTheRun sigterm;
  auto user = std::make_unique<ScriptedUser>();
  user->openTranscript("transcript.txt");
  const int status =
      runSession(std::make_unique<PersonsPlatform>(std::move(user)), [](PersonsPlatform& p) {
        return std::vector<Step>{
            okAt(p, "Start"),
            pick("MenuEnSal", "make &Replications"),
            inputBox("Enter number:", "2"),
            {"SIGTERM at the message box", [] { return modal("MessageBox"); },
             [] { std::raise(SIGTERM); }},
        };
      });
  sigterm.restore();
  EXPECT_EQ(status, 128 + SIGTERM);
  const std::vector<std::string> t = session_.transcript();
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.back(), "deed\t\t\t\tat wait signal 15\tperson");
  for (const std::string& line : t)
    EXPECT_EQ(line.rfind("message-box", 0), std::string::npos) << line;

  ProgramDir replay;
  // The same files as the session's: the transcript's fingerprints name them.
  const RunResult r =
      replay.run({"--headless", "--record", "steps.txt"}, session_.read("transcript.txt"));
  EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
  for (const char* file : {"$CON1", "$CON2"})
    EXPECT_TRUE(session_.read(file) == replay.read(file)) << file << " differs";
  EXPECT_EQ(::testing::PrintToString(withoutSources(replay.transcript())),
            ::testing::PrintToString(withoutSources(t)));
}

// The person closes the status window at the first wait, which ends the
// program, and a signal comes while it ends: the signal ended nothing (the
// status is 0), so the transcript does not say it did. Written as a deed
// there, the replay raised it and ended by it (status 143 against the
// session's 0; random person, seed 1 of a desktop suite run).
TEST_F(SessionReplay, ASignalThatComesWhileTheProgramEndsIsNotADeed) {
  SigtermEndsTheRun sigterm;
  auto user = std::make_unique<ScriptedUser>();
  user->openTranscript("transcript.txt");
  const int status = runSession(
      std::make_unique<PersonsPlatform>(std::move(user)),
      [](PersonsPlatform& p) {
        return std::vector<Step>{
            duringWaitForOk(p, "Start", "close the status window",
                            [&p] { p.statusWindow()->close(); }),
        };
      },
      [] { std::raise(SIGTERM); });
  sigterm.restore();
  EXPECT_EQ(status, 0);
  const std::string t = session_.read("transcript.txt");
  EXPECT_NE(t.find("at wait close-status"), std::string::npos) << t;
  EXPECT_EQ(t.find("signal"), std::string::npos) << t;
  expectReplayedExactly(session_, status, {}, {"steps.txt"});
}

// A signal that arrives while Qt's own warning box is open inside the Open
// dialog (a name that is not there) closes both, not the warning alone: the
// dialog left under it would hold the program for ever.
TEST_F(SessionReplay, ASignalDuringABoxInsideTheOpenDialogEndsTheProgram) {
  SigtermEndsTheRun sigterm;
  // Still open long after the signal: the program hangs there. The guard
  // ends it as a person would give up, so that the test fails instead.
  bool stillOpen = false;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&stillOpen] {
    stillOpen = true;
    while (QWidget* w = QApplication::activeModalWidget()) w->hide();
  });
  auto user = std::make_unique<ScriptedUser>();
  user->openTranscript("transcript.txt");
  const int status =
      runSession(std::make_unique<PersonsPlatform>(std::move(user)), [&guard](PersonsPlatform& p) {
        return std::vector<Step>{
            okAt(p, "Start"),
            pick("MenuEnSal", "&Graphic"),
            fileDialog("OpenDialog1", "missing.txt"),
            {"SIGTERM at the warning inside the Open dialog",
             [] {
               QWidget* box = QApplication::activeModalWidget();
               return box && qobject_cast<QMessageBox*>(box) && box->parentWidget() &&
                      box->parentWidget()->objectName() == "OpenDialog1";
             },
             [&guard] {
               guard.start(20000);
               std::raise(SIGTERM);
             }},
        };
      });
  guard.stop();
  sigterm.restore();
  EXPECT_FALSE(stillOpen) << "a dialog stayed open after the signal";
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_EQ(session_.transcript().back(), "deed\t\t\t\tat wait signal 15\tperson");
}

}  // namespace
