// The desktop platform's windows, driven in-process as a person would drive
// them (offscreen platform): what no script line can reach.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "interaction/MessagePump.h"
#include "platform/qt/QtConsoleWindow.h"
#include "platform/qt/QtFrames.h"
#include "platform/qt/QtGraphicWindows.h"
#include "platform/qt/QtGraphicsDialog.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtPlatformFactory.h"
#include "platform/qt/QtStatusWindows.h"
#include "platform/script/ScriptedUser.h"
#include "support/OffscreenApplication.h"

using namespace tarven;

namespace {

class QtWidgets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::EnsureOffscreenApplication("qt-widgets-test"); }
  void SetUp() override {
    platform_ = std::make_unique<QtPlatform>(std::make_unique<ScriptedUser>());
    WindowEvents e;
    e.okPressed = [this] { ++oks_; };
    e.interruptClicked = [this] { ++interrupts_; };
    e.statusClosed = [this] { ++closes_; };
    e.optionChosen = [this](char o) { options_ += o; };
    platform_->setEvents(e);
    platform_->status().createStatusWindows("Predprey");
  }
  std::string tempFile(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("qt-widgets-" + name)).string();
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::unique_ptr<QtPlatform> platform_;
  int oks_ = 0, interrupts_ = 0, closes_ = 0;
  std::string options_;
};

}  // namespace

TEST_F(QtWidgets, EveryWayOfPressingOkGivesExactlyOneOk) {
  TfPresen1* s = platform_->statusWindow();
  QTest::mouseClick(s->Button1, Qt::LeftButton);
  EXPECT_EQ(oks_, 1);
  // Space and Enter would also press and release the button: still one OK.
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_X, Qt::Key_Escape}) {
    const int before = oks_;
    QTest::keyClick(s->Button1, key);
    EXPECT_EQ(oks_, before + 1) << key;
  }
  const int before = oks_;
  QTest::keyClick(s->Button1, Qt::Key_Shift);  // types nothing
  EXPECT_EQ(oks_, before);
  QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, QPoint(700, 50));  // the background
  EXPECT_EQ(oks_, before + 1);
  EXPECT_EQ(interrupts_, 0);
}

TEST_F(QtWidgets, StatusWindowLayoutAndClock) {
  TfPresen1* s = platform_->statusWindow();
  EXPECT_EQ(s->size(), QSize(732, 62));
  EXPECT_EQ(s->windowTitle(), "Predprey");
  EXPECT_EQ(s->Mensajes->text(), "Start");
  EXPECT_FALSE(s->Interrumpir->isEnabled());
  EXPECT_EQ(s->Interrumpir->geometry(), QRect(568, 8, 145, 25));
  // The clock is stored at every event and shown before the next wait.
  platform_->status().setSimTime("          650.00");
  platform_->status().setReplication("         1");
  platform_->flushDisplay();
  EXPECT_EQ(s->SimTime->text(), "          650.00");
  EXPECT_EQ(s->Repli->text(), "         1");
  platform_->status().setInterruptEnabled(true);
  QTest::mouseClick(s->Interrumpir, Qt::LeftButton);
  EXPECT_EQ(interrupts_, 1);
}

// A long run passes only its frequent points (the clock, the activations):
// a click that arrives meanwhile is still taken within a few of them, not
// at the next wait.
TEST_F(QtWidgets, AClickDuringARunIsTakenAtItsFrequentPoints) {
  TfPresen1* s = platform_->statusWindow();
  platform_->status().setInterruptEnabled(true);
  setPlatform(std::move(platform_));
  QMetaObject::invokeMethod(
      qApp, [s] { QTest::mouseClick(s->Interrumpir, Qt::LeftButton); }, Qt::QueuedConnection);
  QElapsedTimer passing;
  passing.start();
  long points = 0;
  while (interrupts_ == 0 && passing.elapsed() < 2000) {
    Pump(points % 2 ? PumpPoint::Clock : PumpPoint::Activation);
    ++points;
  }
  setPlatform(nullptr);
  EXPECT_EQ(interrupts_, 1) << "after " << points << " points";
}

// On a screen too narrow for the whole window, the narrow layout keeps the
// message line, OK, the clock and Interrupt whole, inside the window, in
// their order and at their sizes, and still answering clicks.
TEST_F(QtWidgets, NarrowStatusWindowKeepsItsControls) {
  TfPresen1* s = platform_->statusWindow();
  QWidget* controls[] = {s->Mensajes, s->Button1, s->Repli, s->SimTime, s->Interrumpir};
  std::vector<QRect> wide;
  for (QWidget* c : controls) wide.push_back(c->geometry());
  s->useNarrowLayout();
  s->useNarrowLayout();  // once only
  EXPECT_EQ(s->size(), QSize(732 - TfPresen1::NarrowCut, 62));
  for (std::size_t i = 0; i < std::size(controls); ++i) {
    SCOPED_TRACE(controls[i]->objectName().toStdString());
    EXPECT_TRUE(controls[i]->isVisible());
    EXPECT_EQ(controls[i]->geometry(), wide[i].translated(-TfPresen1::NarrowCut, 0));
    EXPECT_TRUE(s->rect().contains(controls[i]->geometry()));
  }
  for (const char* gone : {"Image1", "Label1", "Label2", "Label3"})
    EXPECT_FALSE(s->findChild<QWidget*>(gone)->isVisible()) << gone;
  QTest::mouseClick(s->Button1, Qt::LeftButton);
  platform_->status().setInterruptEnabled(true);
  QTest::mouseClick(s->Interrumpir, Qt::LeftButton);
  EXPECT_EQ(oks_, 1);
  EXPECT_EQ(interrupts_, 1);
}

TEST_F(QtWidgets, RunningOptionsChoicesAndCloseBox) {
  platform_->status().showRunningOptions(true);
  TfPresen2* o = platform_->runningOptionsWindow();
  EXPECT_TRUE(o->isVisible());
  QTest::mouseClick(o->SuspendTrace, Qt::LeftButton);  // disabled at first
  QTest::mouseClick(o->GoToMenu, Qt::LeftButton);
  QTest::mouseClick(o->ActivaTrace, Qt::LeftButton);
  EXPECT_EQ(options_, "MT");
  platform_->status().selectRunningOption('M');
  EXPECT_TRUE(o->GoToMenu->isChecked());
  EXPECT_FALSE(o->ActivaTrace->isChecked());
  o->close();  // the close box only hides it
  EXPECT_FALSE(o->isVisible());
  EXPECT_EQ(closes_, 0);
  platform_->statusWindow()->close();  // the status window's does not
  EXPECT_EQ(closes_, 1);
}

// What the program waits on has the keyboard: the running options on the
// first button that can be chosen, with its focus mark; the status window's
// OK at a wait for OK, even after a closing graph was brought forward (a
// graph holding the keyboard there made Return do nothing).
TEST_F(QtWidgets, WaitedOnWindowsTakeTheKeyboard) {
  TfPresen2* o = platform_->runningOptionsWindow();
  for (bool traceOn : {false, true}) {
    platform_->status().setRunningOptionEnabled('T', !traceOn);
    platform_->status().setRunningOptionEnabled('U', traceOn);
    platform_->status().showRunningOptions(true);
    QApplication::processEvents();
    EXPECT_EQ(o->focusWidget(), traceOn ? o->SuspendTrace : o->ActivaTrace) << traceOn;
    EXPECT_TRUE(o->testAttribute(Qt::WA_KeyboardFocusChange)) << "no focus mark";
    platform_->status().showRunningOptions(false);
  }
  QtGraphicWindows& graphs = platform_->graphicWindows();
  const int g = graphs.open(400, 400, "Basic Experiment", 1, 50);
  graphs.window(g)->activateWindow();  // the person worked in the graph
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), graphs.window(g));
  graphs.activate(g);                            // the graph being closed comes forward
  platform_->waitForEvents(WaitKind::StatusOK);  // answered at once: nobody is at the display
  TfPresen1* s = platform_->statusWindow();
  EXPECT_EQ(QApplication::activeWindow(), s);
  EXPECT_EQ(s->focusWidget(), s->Button1);
  const int before = oks_;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(oks_, before + 1);
}

namespace {

// What a person finds in an input box, and the answer: typed (after
// resizing the box by its frame), or the default taken with Return.
struct InputBoxSeen {
  QString title, label, selected, name;
  bool editHasFocus = false;
  QSize size;
};

std::string answerInputBox(QtPlatform& p, const std::string& caption, const std::string& prompt,
                           const std::string& value, const QString& typed, InputBoxSeen& seen) {
  QTimer person;
  person.setInterval(5);
  QObject::connect(&person, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    person.stop();
    auto* edit = d->findChild<QLineEdit*>();
    seen = {d->windowTitle(),       d->labelText(),           edit->selectedText(),
            edit->accessibleName(), d->focusWidget() == edit, d->size()};
    if (!typed.isEmpty()) {
      d->resize(d->size() + QSize(120, 60));
      QTest::keyClicks(edit, typed);
    }
    QTest::keyClick(edit, Qt::Key_Return);
  });
  person.start();
  return p.dialogs().inputBox(caption, prompt, value);
}

}  // namespace

// A menu shown again shows the list it is given now, whichever of its items
// changed since it was last shown, and none of those it had before.
TEST_F(QtWidgets, APopupMenuShownAgainShowsItsItemsAsGivenNow) {
  QtPlatform p(std::make_unique<ScriptedUser>(), /*personAtDisplay=*/true);
  using Items = std::vector<PopupItem>;
  const Items lists[] = {
      {{"&Run", 1, true, "Run1"}, {"&Statistics", 2, false, "Stat1"}},
      {{"&Run", 1, true, "Run1"}, {"&Statistics", 2, true, "Stat1"}},
      {{"&Run", 1, true, "Run1"}, {"&Statistics", 2, true, "Stat1"}},
      {{"&Run", 1, true, "Run1"}, {"S&tatistics", 3, true, "Stat2"}},
      {{"&Run", 1, true, "Run1"}},
      {{"&Quit", 6, true, "Quit1"}, {"&Run", 1, true, "Run1"}},
  };
  for (const Items& items : lists) {
    Items shown;
    QTimer person;
    person.setInterval(5);
    QObject::connect(&person, &QTimer::timeout, [&] {
      auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!m || !m->isVisible()) return;
      person.stop();
      for (QAction* a : m->actions())
        shown.push_back({a->text().toStdString(), a->data().toInt(), a->isEnabled(),
                         a->objectName().toStdString()});
      QTest::keyClick(m, Qt::Key_Escape);
    });
    person.start();
    EXPECT_EQ(p.dialogs().popupMenu(PopupMenuKind::Run, items, 300, 200), 0);
    ASSERT_EQ(shown.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(shown[i].caption, items[i].caption);
      EXPECT_EQ(shown[i].code, items[i].code);
      EXPECT_EQ(shown[i].enabled, items[i].enabled) << items[i].caption;
      EXPECT_EQ(shown[i].name, items[i].name);
    }
  }
}

// A box asked after another shows its own texts only, with the default
// selected, the keyboard in the edit and the size of a box asked first.
TEST_F(QtWidgets, AnInputBoxAfterAnotherIsAsIfAskedFirst) {
  InputBoxSeen first;
  {
    QtPlatform fresh(std::make_unique<ScriptedUser>(), /*personAtDisplay=*/true);
    EXPECT_EQ(answerInputBox(fresh, "Aditional time", "Days", "0", "", first), "0");
  }
  QtPlatform p(std::make_unique<ScriptedUser>(), /*personAtDisplay=*/true);
  InputBoxSeen before, after;
  EXPECT_EQ(answerInputBox(p, "Confirm or modify:",
                           "A prompt far longer than any other question the program asks", "1000",
                           "12", before),
            "12");
  EXPECT_EQ(answerInputBox(p, "Aditional time", "Days", "0", "", after), "0");
  EXPECT_EQ(before.selected.toStdString(), "1000");
  EXPECT_GT(before.size.width(), first.size.width());
  EXPECT_EQ(after.title.toStdString(), "Aditional time");
  EXPECT_EQ(after.label.toStdString(), "Days");
  EXPECT_EQ(after.selected.toStdString(), "0");
  EXPECT_EQ(after.name.toStdString(), "Days");
  EXPECT_TRUE(after.editHasFocus);
  EXPECT_EQ(after.size, first.size);
}

// The three consoles are created at every start, and most sessions show
// one or none: a console becomes a window only once it is used.
TEST_F(QtWidgets, AConsoleIsMadeWhenFirstUsed) {
  const auto consoles = [] {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<TForm1*>(w) != nullptr;
    return n;
  };
  const int before = consoles();
  for (ConsoleId id : {ConsoleId::Standard, ConsoleId::Trace, ConsoleId::Report})
    platform_->consoles().createConsole(id, "Predprey Output", {0, 0, 706, 553});
  EXPECT_FALSE(platform_->consoles().consoleVisible(ConsoleId::Trace));
  EXPECT_TRUE(platform_->consoles().consoleText(ConsoleId::Trace).empty());
  EXPECT_EQ(platform_->windowsInTurn().size(), 1u);  // the status window
  EXPECT_EQ(consoles(), before);
  platform_->consoles().showConsole(ConsoleId::Report);
  EXPECT_EQ(consoles(), before + 1);
  EXPECT_EQ(platform_->console(ConsoleId::Report)->windowTitle().toStdString(), "Predprey Output");
  EXPECT_EQ(platform_->windowsInTurn().size(), 2u);
}

TEST_F(QtWidgets, ConsoleSavesTheEditedTextInTheCodePageWithCrLf) {
  platform_->consoles().createConsole(ConsoleId::Standard, "Predprey Standard Output",
                                      {-3, 129, 706, 553});
  platform_->consoles().showConsole(ConsoleId::Standard);
  ASSERT_TRUE(platform_->consoles().setConsoleText(ConsoleId::Standard,
                                                   {"caf\xC3\xA9 \xE2\x82\xAC", "", "x"}));
  TForm1* c = platform_->console(ConsoleId::Standard);
  // No window manager offscreen: the window has the outer size.
  EXPECT_EQ(FrameGeometry(c).topLeft(), QPoint(-3, 129));
  EXPECT_EQ(c->size(), QSize(706, 553));
  // The user types at the end of the text: the arrow is not in the code page.
  c->Memo1->moveCursor(QTextCursor::End);
  QTest::keyClicks(c->Memo1, "y");
  QKeyEvent arrow(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\xE2\x86\x92"));
  QApplication::sendEvent(c->Memo1, &arrow);
  EXPECT_EQ(platform_->consoles().consoleText(ConsoleId::Standard),
            (std::vector<std::string>{"caf\xC3\xA9 \xE2\x82\xAC", "", "xy\xE2\x86\x92"}));
  const std::string path = tempFile("saved.txt");
  c->askSaveName = [&] { return std::optional<std::string>(path); };
  c->SaveAs1->trigger();
  EXPECT_EQ(read(path), "caf\xE9 \x80\r\n\r\nxy?\r\n");
  std::filesystem::remove(path);
  c->Close1->trigger();
  EXPECT_FALSE(platform_->consoles().consoleVisible(ConsoleId::Standard));
}

TEST_F(QtWidgets, ConsoleRefusesTextAboveItsCapacity) {
  setenv("PREDPREY_CONSOLE_CAPACITY", "10", 1);
  QtPlatform small(std::make_unique<ScriptedUser>());
  unsetenv("PREDPREY_CONSOLE_CAPACITY");
  EXPECT_EQ(small.consoleCapacity(), 10u);
  small.consoles().createConsole(ConsoleId::Trace, "t", {0, 0, 706, 553});
  EXPECT_TRUE(
      small.consoles().setConsoleText(ConsoleId::Trace, {"12345", "1234"}));  // 10 with the break
  EXPECT_FALSE(small.consoles().setConsoleText(ConsoleId::Trace, {"12345", "12345"}));
  EXPECT_EQ(small.consoles().consoleText(ConsoleId::Trace),
            (std::vector<std::string>{"12345", "1234"}));
  EXPECT_TRUE(small.consoles().setConsoleText(ConsoleId::Trace, {}));
  EXPECT_TRUE(small.consoles().consoleText(ConsoleId::Trace).empty());
}

namespace {

// Relative luminance and contrast ratio of two colours (WCAG 2).
double luminance(const QColor& c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor& a, const QColor& b) {
  double la = luminance(a), lb = luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

}  // namespace

TEST_F(QtWidgets, DisabledCaptionsAreLegibleInEveryWindow) {
  platform_->status().showRunningOptions(true);
  platform_->consoles().createConsole(ConsoleId::Standard, "Predprey Standard Output",
                                      {-3, 129, 706, 553});
  auto* dialog = static_cast<QtGraphicsDialog*>(platform_->graphicsDialogView());
  std::vector<QWidget*> windows{platform_->statusWindow(), platform_->runningOptionsWindow(),
                                dialog->window(), platform_->console(ConsoleId::Standard)};
  int checked = 0;
  for (QWidget* window : windows) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
      const QPalette& p = w->palette();
      const QColor text = p.color(QPalette::Disabled, w->foregroundRole());
      const QColor back = p.color(QPalette::Disabled, w->backgroundRole());
      EXPECT_GE(contrast(text, back), 3.0)
          << window->objectName().toStdString() << "/" << w->objectName().toStdString() << " "
          << text.name().toStdString() << " on " << back.name().toStdString();
      ++checked;
    }
  }
  EXPECT_GT(checked, 40);
  // The one the user saw: "Suspend Trace", disabled, on silver.
  TfPresen2* o = platform_->runningOptionsWindow();
  EXPECT_FALSE(o->SuspendTrace->isEnabled());
  EXPECT_GE(contrast(o->SuspendTrace->palette().color(QPalette::Disabled, QPalette::WindowText),
                     QColor(192, 192, 192)),
            3.0);
}

TEST_F(QtWidgets, GraphicsDialogCloseBoxIsFinish) {
  auto* dialog = static_cast<QtGraphicsDialog*>(platform_->graphicsDialogView());
  std::vector<DialogButton> clicked;
  GraphicsDialogEvents events;
  events.clicked = [&](DialogButton b) { clicked.push_back(b); };
  dialog->setEvents(events);
  dialog->show();
  dialog->window()->close();
  EXPECT_EQ(clicked, std::vector<DialogButton>{DialogButton::Finish});
  // The dialog's own ending hides it, as Finish does.
  EXPECT_TRUE(dialog->visible());
  dialog->hide();
}

namespace {

QString accessibleName(QObject* o) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
  return a ? a->text(QAccessible::Name) : QString();
}

QAccessible::Role accessibleRole(QObject* o) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
  return a ? a->role() : QAccessible::NoRole;
}

}  // namespace

// What a screen reader is told: every control that can take the keyboard in
// the status window, the running options, the graphics dialog, a console and
// a graph has a name (a button's caption without its "&") and a role that
// says what it is; the grids' cells by row and column with their text; a
// graph by what it shows, brought up to date at a wait.
TEST_F(QtWidgets, EveryControlIsNamedForAScreenReader) {
  auto* dialog = static_cast<QtGraphicsDialog*>(platform_->graphicsDialogView());
  platform_->consoles().createConsole(ConsoleId::Trace, "Predprey Trace Output", {0, 0, 706, 553});
  QtGraphicWindows& graphs = platform_->graphicWindows();
  const int g = graphs.open(400, 400, "Basic Experiment", 1, 50);
  std::string shown = "nothing yet";
  graphs.setDescriber(g, [&] { return shown; });
  std::vector<QWidget*> windows{platform_->statusWindow(), platform_->runningOptionsWindow(),
                                dialog->window(), platform_->console(ConsoleId::Trace),
                                graphs.window(g)};
  int checked = 0;
  for (QWidget* window : windows) {
    std::vector<QWidget*> all{window};
    for (QWidget* w : window->findChildren<QWidget*>()) all.push_back(w);
    for (QWidget* w : all) {
      if (w->focusPolicy() == Qt::NoFocus) continue;
      const QString name = accessibleName(w);
      const QString where =
          window->objectName() + "/" + w->objectName() + " " + w->metaObject()->className();
      EXPECT_FALSE(name.trimmed().isEmpty()) << where.toStdString();
      EXPECT_FALSE(name.contains('&')) << where.toStdString() << " " << name.toStdString();
      const QAccessible::Role role = accessibleRole(w);
      EXPECT_NE(role, QAccessible::Client) << where.toStdString();
      EXPECT_NE(role, QAccessible::NoRole) << where.toStdString();
      ++checked;
    }
  }
  EXPECT_GE(checked, 35);

  TfPresen1* s = platform_->statusWindow();
  TfPresen2* o = platform_->runningOptionsWindow();
  const struct {
    QObject* control;
    const char* name;
    QAccessible::Role role;
  } expected[] = {
      {s->Button1, "OK", QAccessible::Button},
      {s->Interrumpir, "Interrupt", QAccessible::Button},
      {s->SimTime, "Simulation Time", QAccessible::EditableText},
      {o->ActivaTrace, "Activate Trace", QAccessible::RadioButton},
      {o->GoToMenu, "Go To Menu", QAccessible::RadioButton},
      {dialog->ListBox1, "Variables in File", QAccessible::List},
      {dialog->ListBox2, "Dependent Variables", QAccessible::List},
      {dialog->ComboBox1, "Select Independent variable", QAccessible::ComboBox},
      {dialog->Edits[1], "Graphic Caption", QAccessible::EditableText},
      {dialog->Edits[3], "Window width", QAccessible::EditableText},
      {dialog->Buttons[1], "Add Selection", QAccessible::Button},
      {dialog->Buttons[4], "Apply", QAccessible::Button},
      {dialog->Shapes[2], "Color of dependent variable 2", QAccessible::Button},
      {dialog->Shapes[16], "Background color", QAccessible::Button},
      {platform_->console(ConsoleId::Trace)->Memo1, "Predprey Trace Output",
       QAccessible::EditableText},
      {graphs.window(g), "Basic Experiment", QAccessible::Window},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(accessibleName(e.control).toStdString(), e.name);
    EXPECT_EQ(accessibleRole(e.control), e.role) << e.name;
  }

  // Cells: by row and column, then what they hold.
  QAccessibleTableInterface* grid =
      QAccessible::queryAccessibleInterface(dialog->Grids[1])->tableInterface();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->cellAt(1, 2)->text(QAccessible::Name).toStdString(), "Row 2, Line");
  dialog->setCell(1, 0, 3, "1000");
  EXPECT_EQ(grid->cellAt(2, 0)->text(QAccessible::Name).toStdString(), "Row 3, Minimum: 1000");
  QAccessibleTableInterface* range =
      QAccessible::queryAccessibleInterface(dialog->Grids[2])->tableInterface();
  EXPECT_EQ(range->cellAt(0, 1)->text(QAccessible::Name).toStdString(),
            "Maximum of the independent variable");

  shown = "Basic Experiment: RABBITS against TIME.";
  platform_->waitForEvents(WaitKind::StatusOK);
  EXPECT_EQ(graphs.window(g)->accessibleDescription().toStdString(), shown);
}

// Every action has a key, and the key does what the click does.
TEST_F(QtWidgets, KeysDoWhatTheClicksDo) {
  TfPresen1* s = platform_->statusWindow();
  s->activateWindow();
  QApplication::processEvents();
  platform_->status().setInterruptEnabled(true);
  QTest::keyClick(s->Button1, Qt::Key_I, Qt::AltModifier);
  QTest::qWait(250);  // a mnemonic presses the button for a moment
  EXPECT_EQ(interrupts_, 1);
  EXPECT_EQ(oks_, 0) << "Alt+I is no OK";

  // Running options: Enter chooses the option that has the focus; Escape
  // is the close box.
  TfPresen2* o = platform_->runningOptionsWindow();
  platform_->status().showRunningOptions(true);
  QApplication::processEvents();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(options_, "T");
  QTest::keyClick(o, Qt::Key_G, Qt::AltModifier);
  QTest::qWait(250);
  EXPECT_EQ(options_, "TM");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(o->isVisible());
  EXPECT_EQ(closes_, 0);

  // The graphics dialog: Enter in the file's variables adds them, Delete in
  // the dependents drops, Space on a colour square chooses its colour,
  // Escape is Finish.
  auto* dialog = static_cast<QtGraphicsDialog*>(platform_->graphicsDialogView());
  std::vector<DialogButton> clicked;
  std::vector<int> squares;
  GraphicsDialogEvents events;
  events.clicked = [&](DialogButton b) { clicked.push_back(b); };
  events.squareReleased = [&](int square) { squares.push_back(square); };
  dialog->setEvents(events);
  dialog->show();
  QApplication::processEvents();
  EXPECT_EQ(dialog->window()->focusWidget(), dialog->ListBox1) << "not on the first field";
  dialog->setButtonEnabled(DialogButton::Drop, true);
  QTest::keyClick(dialog->ListBox1, Qt::Key_Return);
  QTest::keyClick(dialog->ListBox2, Qt::Key_Delete);
  dialog->setButtonEnabled(DialogButton::Drop, false);
  QTest::keyClick(dialog->ListBox2, Qt::Key_Delete);  // a disabled button takes no key
  QTest::keyClick(dialog->Shapes[3], Qt::Key_Space);
  QTest::keyClick(dialog->Shapes[16], Qt::Key_Return);
  QTest::keyClick(dialog->window(), Qt::Key_Escape);
  EXPECT_EQ(clicked, (std::vector<DialogButton>{DialogButton::Add, DialogButton::Drop,
                                                DialogButton::Finish}));
  EXPECT_EQ(squares, (std::vector<int>{3, 16}));
  dialog->hide();
}

// F6 takes the keyboard from window to window of the program, Shift+F6
// back; the status window takes it on OK. A wait for OK takes it to OK,
// also when a console was just shown (Return there would add a line).
TEST_F(QtWidgets, F6GoesFromWindowToWindowAndAWaitForOkComesBackToOk) {
  TfPresen1* s = platform_->statusWindow();
  platform_->consoles().createConsole(ConsoleId::Trace, "Predprey Trace Output", {0, 0, 706, 553});
  platform_->consoles().showConsole(ConsoleId::Trace);
  TForm1* trace = platform_->console(ConsoleId::Trace);
  QtGraphicWindows& graphs = platform_->graphicWindows();
  TGrafico* graph = graphs.window(graphs.open(400, 400, "Basic Experiment", 1, 50));
  s->activateWindow();
  QApplication::processEvents();
  std::vector<QWidget*> visited;
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QApplication::processEvents();
    visited.push_back(QApplication::activeWindow());
  }
  EXPECT_EQ(visited, (std::vector<QWidget*>{trace, graph, s}));
  EXPECT_EQ(QApplication::focusWidget(), s->Button1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), graph);

  trace->activateWindow();
  QApplication::processEvents();
  platform_->consoles().showConsole(ConsoleId::Trace);
  platform_->waitForEvents(WaitKind::StatusOK);
  EXPECT_EQ(QApplication::activeWindow(), s);
  EXPECT_EQ(QApplication::focusWidget(), s->Button1);
}

// The session bus named on the display is taken only as a socket address:
// any client of the display can write the property, and the bus library
// also knows addresses that start a program.
TEST(DisplaySessionBus, OnlyASocketAddressIsTaken) {
  using tarven::TakesDisplayBusAddress;
  EXPECT_TRUE(TakesDisplayBusAddress("unix:path=/tmp/dbus-AbC,guid=0123456789abcdef"));
  EXPECT_TRUE(TakesDisplayBusAddress("unix:abstract=/tmp/dbus-XyZ,guid=0123"));
  EXPECT_FALSE(TakesDisplayBusAddress("unixexec:path=/bin/sh,argv1=-c,argv2=true"));
  EXPECT_FALSE(TakesDisplayBusAddress("unix:path=/tmp/a;unixexec:path=/bin/sh"));
  EXPECT_FALSE(TakesDisplayBusAddress("tcp:host=example.org,port=1"));
  EXPECT_FALSE(TakesDisplayBusAddress(""));
}
