// The desktop platform's windows, driven in-process as a person would drive
// them (offscreen platform): what no script line can reach.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/qt/QtConsoleWindow.h"
#include "platform/qt/QtFrames.h"
#include "platform/qt/QtGraphicWindows.h"
#include "platform/qt/QtGraphicsDialog.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtStatusWindows.h"

using namespace tarven;

namespace {

class QtWidgets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!QApplication::instance()) {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      static int argc = 1;
      static char name[] = "qt-widgets-test";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);
    }
  }
  void SetUp() override {
    platform_ = std::make_unique<QtPlatform>(nullptr);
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
  QtPlatform small(nullptr);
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
