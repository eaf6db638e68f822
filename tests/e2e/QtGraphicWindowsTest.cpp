// The graphic windows on real Qt widgets (offscreen platform), in-process.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "graphics/GraphicWindows.h"
#include "graphics/Plotter.h"
#include "interaction/StatusWindow.h"
#include "kernel/SimState.h"
#include "platform/qt/QtGraphicWindows.h"
#include "platform/raster/RasterSurface.h"
#include "platform/raster/VectorSurface.h"
#include "support/OffscreenApplication.h"

using namespace tarven;

namespace {

class QtGraphicWindowsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::EnsureOffscreenApplication("qt-graphic-windows-test"); }
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("qt-graphic-windows-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // The file dialog keeps its settings under the configuration folder.
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    windows_.closeAll();
    std::filesystem::remove_all(dir_);
  }
  static void Process() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // What the window shows, read back from the widget.
  static QImage Shown(TGrafico* w) {
    return w->canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  static QImage Drawn(TGrafico* w) {
    return w->surface().raster().image().convertToFormat(QImage::Format_RGB32);
  }

  QtGraphicWindows windows_;
  std::filesystem::path dir_;
};

TEST_F(QtGraphicWindowsTest, TheWindowShowsExactlyThePictureDrawn) {
  const int h = windows_.open(400, 400, "Basic Experiment", 1, 50);
  TGrafico* w = windows_.window(h);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Basic Experiment");
  EXPECT_EQ(w->canvas()->size(), QSize(392, 356));
  EXPECT_TRUE(w->windowFlags() & Qt::Tool);
  EXPECT_EQ(w->File1->title(), "&File");
  EXPECT_EQ(w->Save1->text(), "&Save As");
  // The menu bar keeps the desktop's colours (its text is legible); only
  // the client area is the black picture.
  EXPECT_NE(w->MainMenu1->palette().color(QPalette::Window),
            w->MainMenu1->palette().color(QPalette::WindowText));
  GraphicSurface& s = windows_.surface(h);
  s.fillRect(0, 0, 392, 356, RGB(255, 255, 255));
  s.drawLine(10, 10, 300, 200, RGB(255, 0, 0), 0, 1);
  s.drawLine(75, 20, 75, 300, RGB(0, 128, 0), 2, 1);
  s.drawText(1, 1, "Basic Experiment", FontSpec{}, RGB(0, 0, 0), nullptr);
  s.setPixel(200, 300, RGB(1, 2, 3));
  windows_.markDirty(h, 0, 0, 392, 356);
  windows_.flush();
  Process();
  EXPECT_EQ(Shown(w), Drawn(w));
  // A later drawing appears once flushed.
  s.drawLine(0, 350, 391, 350, RGB(0, 0, 255), 0, 2);
  windows_.markDirty(h, 0, 348, 392, 5);
  windows_.flush();
  Process();
  EXPECT_EQ(Shown(w), Drawn(w));
  const ConsoleGeometry g = windows_.geometry(h);
  EXPECT_EQ(std::tie(g.left, g.top, g.width, g.height), std::make_tuple(1, 50, 400, 400));
}

TEST_F(QtGraphicWindowsTest, OnlyTheWindowSystemsPaintRequestsReachThePaintHandler) {
  const int h = windows_.open(300, 300, "g", 10, 50);
  int paints = 0;
  windows_.setPaintHandler(h, [&] { ++paints; });
  Process();
  windows_.flush();
  EXPECT_EQ(paints, 1);  // the paint that comes with showing the window
  for (int i = 0; i < 20; ++i) {
    windows_.surface(h).drawLine(0, i, 100, i, RGB(255, 0, 0), 0, 1);
    windows_.markDirty(h, 0, i, 101, 1);
    windows_.flush();
    Process();
  }
  windows_.flush();
  EXPECT_EQ(paints, 1);
  // Hidden and shown again (minimised and restored): one more.
  windows_.window(h)->hide();
  Process();
  windows_.window(h)->show();
  Process();
  windows_.flush();
  EXPECT_EQ(paints, 2);
  // Scripted exposes call it at once.
  windows_.exposeNumber(1);
  EXPECT_EQ(paints, 3);
}

// After its last change a window shows its whole picture once more (a
// compositor that missed the last change takes the whole window again), and
// then nothing more until the next change: the paint handler is not called.
TEST_F(QtGraphicWindowsTest, AQuietWindowShowsItsWholePictureOnceMore) {
  const int h = windows_.open(300, 300, "g", 10, 50);
  int handlerCalls = 0;
  windows_.setPaintHandler(h, [&] { ++handlerCalls; });
  Process();
  windows_.flush();
  QWidget* canvas = windows_.window(h)->canvas();
  struct Paints : QObject {
    std::vector<QRect> rects;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) rects.push_back(static_cast<QPaintEvent*>(e)->rect());
      return false;
    }
  } paints;
  canvas->installEventFilter(&paints);
  windows_.surface(h).drawLine(5, 5, 20, 5, RGB(255, 0, 0), 0, 1);
  windows_.markDirty(h, 5, 5, 16, 1);
  windows_.flush();
  const auto whole = [&] {
    return std::count(paints.rects.begin(), paints.rects.end(), canvas->rect());
  };
  for (int i = 0; i < 400 && whole() == 0; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  EXPECT_EQ(whole(), 1);
  ASSERT_FALSE(paints.rects.empty());
  EXPECT_NE(paints.rects.front(), canvas->rect()) << "the change itself is shown first";
  for (int i = 0; i < 100; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  EXPECT_EQ(whole(), 1) << "shown again only once";
  EXPECT_EQ(handlerCalls, 1);
  canvas->removeEventFilter(&paints);
}

TEST_F(QtGraphicWindowsTest, TheCloseBoxDoesNothing) {
  const int h = windows_.open(200, 200, "g", 10, 50);
  Process();
  EXPECT_FALSE(windows_.window(h)->close());
  Process();
  EXPECT_TRUE(windows_.window(h)->isVisible());
  windows_.close(h);
  EXPECT_EQ(windows_.window(h), nullptr);
}

TEST_F(QtGraphicWindowsTest, SaveAsWritesTheBitmapOfTheWindowWhoseMenuWasUsed) {
  const int first = windows_.open(200, 150, "first", 1, 50);
  const int second = windows_.open(200, 150, "second", 200, 50);
  windows_.surface(first).fillRect(0, 0, 192, 106, RGB(255, 0, 0));
  windows_.surface(second).fillRect(0, 0, 192, 106, RGB(0, 0, 255));
  Process();
  const std::string path = (dir_ / "first.pic").string();
  ASSERT_TRUE(windows_.saveNumber(1, path));
  QImage saved(QString::fromStdString(path), "BMP");
  ASSERT_EQ(saved.size(), QSize(192, 106));
  EXPECT_EQ(saved.pixel(100, 50), qRgb(255, 0, 0));
  EXPECT_FALSE(windows_.saveNumber(3, path));
}

TEST_F(QtGraphicWindowsTest, TheSaveDialogOffersFourTypesBitmapFirstAndCancelWritesNothing) {
  const int h = windows_.open(200, 150, "g", 1, 50);
  TGrafico* w = windows_.window(h);
  QStringList filters;
  QString selected, suffix;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!w->SavePictureDialog1 || !w->SavePictureDialog1->isVisible()) return;
    filters = w->SavePictureDialog1->nameFilters();
    selected = w->SavePictureDialog1->selectedNameFilter();
    suffix = w->SavePictureDialog1->defaultSuffix();
    timer.stop();
    w->SavePictureDialog1->reject();
  });
  timer.start();
  w->Save1->trigger();
  EXPECT_EQ(filters, (QStringList{"Bitmaps (*.bmp)", "PNG pictures (*.png)", "SVG drawings (*.svg)",
                                  "PDF documents (*.pdf)"}));
  EXPECT_EQ(selected, "Bitmaps (*.bmp)");
  EXPECT_EQ(suffix, "bmp");
  EXPECT_TRUE(std::filesystem::is_empty(dir_) || !std::filesystem::exists(dir_ / "g.bmp"));
}

TEST_F(QtGraphicWindowsTest, TheTypeChosenDecidesWhatIsWrittenAndTheNameSaysIt) {
  const int h = windows_.open(200, 150, "g", 1, 50);
  windows_.surface(h).fillRect(0, 0, 192, 106, RGB(0, 0, 255));
  windows_.surface(h).drawLine(10, 10, 100, 50, RGB(255, 0, 0), 0, 1);
  TGrafico* w = windows_.window(h);
  struct Case {
    QString filter, typed, written;
    std::string start;
  };
  const Case cases[] = {
      {"SVG drawings (*.svg)", "drawing", "drawing.svg", "<?xml"},
      {"PDF documents (*.pdf)", "page", "page.pdf", "%PDF-"},
      {"PNG pictures (*.png)", "x.bmp", "x.bmp.png", "\x89PNG"},
      {"Bitmaps (*.bmp)", "y.svg", "y.svg.bmp", "BM"},
      {"Bitmaps (*.bmp)", "z.pic", "z.pic", "BM"},
  };
  for (const Case& c : cases) {
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      QFileDialog* d = w->SavePictureDialog1;
      if (!d || !d->isVisible()) return;
      timer.stop();
      // As a person chooses: the type in its list, then the name.
      auto* types = d->findChild<QComboBox*>("fileTypeCombo");
      ASSERT_TRUE(types);
      types->setCurrentIndex(d->nameFilters().indexOf(c.filter));
      emit types->activated(types->currentIndex());
      emit types->textActivated(types->currentText());
      d->findChild<QLineEdit*>("fileNameEdit")
          ->setText(QString::fromStdString((dir_ / c.typed.toStdString()).string()));
      static_cast<QDialog*>(d)->accept();  // the Save button
    });
    timer.start();
    w->Save1->trigger();
    const std::string written = (dir_ / c.written.toStdString()).string();
    std::ifstream in(written, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    std::string listing;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      listing += e.path().filename().string() + " ";
    EXPECT_EQ(head.substr(0, c.start.size()), c.start) << written << " among " << listing;
  }
}

// Just enough of a platform to run the plotter on the Qt graphic windows:
// every wait is answered at once, message processing is Qt's own.
struct NoStatusWindows : StatusWindows {
  void createStatusWindows(const std::string&) override {}
  void setStatusMessage(const std::string&) override {}
  void setSimTime(const std::string&) override {}
  void setReplication(const std::string&) override {}
  void setInterruptEnabled(bool) override {}
  void showRunningOptions(bool) override {}
  void setRunningOptionEnabled(char, bool) override {}
  void selectRunningOption(char) override {}
};

struct NoDialogs : ModalDialogs {
  MessageResult messageBox(MessageKind, const std::string&, MessageButtons) override {
    return MessageResult::OK;
  }
  std::string inputBox(const std::string&, const std::string&, const std::string& d) override {
    return d;
  }
  int popupMenu(PopupMenuKind, const std::vector<PopupItem>&, int, int) override { return 0; }
  std::optional<std::string> openFileDialog(const std::string&) override { return {}; }
  std::optional<std::string> saveFileDialog(const std::string&) override { return {}; }
  std::optional<std::uint32_t> colorDialog(std::uint32_t) override { return {}; }
};

struct NoConsoles : ConsoleWindows {
  void createConsole(ConsoleId, const std::string&, const ConsoleGeometry&) override {}
  void showConsole(ConsoleId) override {}
  bool setConsoleText(ConsoleId, const std::vector<std::string>&) override { return true; }
  void scrollConsoleToEnd(ConsoleId) override {}
  std::vector<std::string> consoleText(ConsoleId) const override { return {}; }
  bool consoleVisible(ConsoleId) const override { return false; }
};

// The Qt graphic windows, counting the window system's paint requests.
struct CountingWindows : QtGraphicWindows {
  int repaints = 0;
  void setPaintHandler(int handle, std::function<void()> handler) override {
    QtGraphicWindows::setPaintHandler(handle, [this, handler] {
      ++repaints;
      handler();
    });
  }
};

class PlotterOnQt : public Platform {
 public:
  CountingWindows windows;

  void setEvents(WindowEvents) override {}
  void pump(PumpPoint) override {
    QCoreApplication::processEvents();
    windows.flushIfDue();
  }
  void waitForEvents(WaitKind) override {
    windows.flush();
    QCoreApplication::processEvents();
    OKPressed = true;
  }
  int screenWidth() const override { return 1280; }
  int screenHeight() const override { return 1024; }
  void closeAllWindows() override { windows.closeAll(); }
  StatusWindows& status() override { return status_; }
  ModalDialogs& dialogs() override { return dialogs_; }
  ConsoleWindows& consoles() override { return consoles_; }
  GraphicWindowHost& graphicWindows() override { return windows; }

 private:
  NoStatusWindows status_;
  NoDialogs dialogs_;
  NoConsoles consoles_;
};

TEST_F(QtGraphicWindowsTest, ThePlotterDrawsOnTheWidgetsAndRepaintsOnlyWhenExposed) {
  ResetGraphicsState();
  auto owned = std::make_unique<PlotterOnQt>();
  PlotterOnQt& p = *owned;
  setPlatform(std::move(owned));
  FixedGraphSize = true;
  GraphCount = 1;
  InitGraphics();
  TDatosGrafico& g = *Graphs[1];
  g.Kind = 'T';
  g.NumVars = 3;
  g.BackColor = RGB(255, 255, 255);
  g.Caption = "Basic Experiment";
  const double mins[] = {0, 0, 0, 0}, maxs[] = {0, 700, 5000, 5000};
  const Colour colours[] = {0, 0, RGB(0, 128, 0), RGB(255, 0, 0)};
  for (int k = 1; k <= 3; ++k) {
    g.VarName[k] = k == 1 ? "TIME" : k == 2 ? "RABBITS" : "FOXES";
    g.VarMin[k] = mins[k];
    g.VarMax[k] = maxs[k];
    g.VarColor[k] = colours[k];
    g.FieldWidth[k] = 7;
    g.Decimals[k] = 1;
  }
  for (int step = 0; step <= 400; ++step) {
    TIME = step * 0.5;
    g.Value[2] = 2000 + 1500 * std::sin(step / 10.0);
    g.Value[3] = 1200 + 700 * std::cos(step / 10.0);
    PlotGraph(g);
  }
  p.windows.flush();
  Process();
  TGrafico* w = p.windows.window(GraphicWindowHandle(1));
  ASSERT_NE(w, nullptr);
  // 401 steps drawn, and the paint handler ran once: the skipped paint of
  // showing the window.
  EXPECT_EQ(p.windows.repaints, 1);
  EXPECT_EQ(Shown(w), Drawn(w));
  const QImage before = Drawn(w).copy();
  // Restored from the task bar: the graph is redrawn from its stored points,
  // and looks as it did (the time label aside, which a full redraw leaves).
  w->hide();
  Process();
  w->show();
  Process();
  p.windows.flush();
  Process();
  EXPECT_EQ(p.windows.repaints, 2);
  EXPECT_EQ(Shown(w), Drawn(w));
  const QImage after = Drawn(w);
  int differing = 0;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x)
      if (before.pixel(x, y) != after.pixel(x, y)) {
        ++differing;
        EXPECT_LT(y, 10 + 12) << x;  // only in the time label's row
        EXPECT_GE(x, g.Layout.XAxisRight);
      }
  EXPECT_GT(differing, 0);
  CloseGraphics();
  EXPECT_EQ(p.windows.count(), 0);
  ResetGraphicsState();
  setPlatform(nullptr);
}

// At a scale of 1.5 a graph is drawn at the screen's pixels: a text shows as
// its font set at 16.5 pixels, not as its 11-pixel glyphs enlarged into
// blocks, and a turned text is that same text turned. The picture that is
// saved keeps its own pixels. Runs in a process of its own (as ctest runs
// each test), where the scale is set before the application starts.
TEST(QtScaledGraphicWindows, ShownAtTheScreensPixelsSavedAsDrawn) {
  if (QApplication::instance()) GTEST_SKIP() << "needs a process of its own";
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_SCALE_FACTOR", "1.5", 1);
  static int argc = 1;
  static char name[] = "qt-scaled-graphic-windows-test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  ASSERT_EQ(qApp->devicePixelRatio(), 1.5);
  const auto dir = std::filesystem::temp_directory_path() /
                   ("qt-scaled-graphic-windows-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ResetGraphicsState();
  auto owned = std::make_unique<PlotterOnQt>();
  PlotterOnQt& p = *owned;
  setPlatform(std::move(owned));
  ASSERT_EQ(OpenGraphicWindow(400, 400, "Basic Experiment"), 1);
  SetWindowColor(RGB(255, 255, 255));
  ClearGraphicWindow();
  SetDrawColor(RGB(0, 0, 0));
  SetTextFont(0, 0, 1);
  const std::string text = "RABBITS 5000";
  WriteTextAt(20, 20, text);
  SetTextFont(0, 1, 1);
  WriteTextAt(20, 300, text);  // turned: reads upwards from (20, 300)
  SetDrawColor(RGB(255, 0, 0));
  DrawLine(100, 150, 380, 250);
  TGrafico* w = p.windows.window(GraphicWindowHandle(1));
  ASSERT_NE(w, nullptr);
  p.windows.flush();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();

  const QImage drawn = w->surface().raster().image();
  const QImage shown = w->canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), QSize(588, 534));
  const int tw = TextWidthOf(text), th = w->surface().textHeight(text, FontSpec{});
  // The level text's box on the screen. Enlarged by 1.5, a picture's pixel
  // becomes one or two screen pixels in turn: in every three columns (and
  // rows) of a fixed phase two are the same. A text set at the screen's
  // pixels has no such phase.
  const QRect level(30, 30, tw * 3 / 2, th * 3 / 2);
  auto enlargedAlong = [&](bool columns) {
    const int n = columns ? level.width() : level.height();
    for (int phase = 0; phase < 3; ++phase) {
      bool repeats = true;
      for (int k = phase; k + 1 < n && repeats; k += 3)
        for (int m = 0; m < (columns ? level.height() : level.width()) && repeats; ++m)
          repeats = columns ? shown.pixel(level.x() + k, level.y() + m) ==
                                  shown.pixel(level.x() + k + 1, level.y() + m)
                            : shown.pixel(level.x() + m, level.y() + k) ==
                                  shown.pixel(level.x() + m, level.y() + k + 1);
      if (repeats) return true;
    }
    return false;
  };
  int ink = 0;
  for (int y = level.top(); y <= level.bottom(); ++y)
    for (int x = level.left(); x <= level.right(); ++x) ink += qGray(shown.pixel(x, y)) < 128;
  EXPECT_GT(ink, 0);
  EXPECT_FALSE(enlargedAlong(true)) << "the text's columns are its picture's, enlarged";
  EXPECT_FALSE(enlargedAlong(false)) << "the text's rows are its picture's, enlarged";
  // The turned text is the level one turned: screen pixel (30 + i, 30 + j)
  // of the level text is (30 + j, 451 - i) of the turned one (451: the last
  // screen row of picture row 300, where the turned text's first column is).
  int mismatched = 0;
  for (int j = 0; j < level.height(); ++j)
    for (int i = 0; i < level.width(); ++i)
      mismatched += shown.pixel(30 + i, 30 + j) != shown.pixel(30 + j, 451 - i);
  EXPECT_EQ(mismatched, 0);
  // The line is there, at the screen's pixels, in its colour (its middle).
  EXPECT_EQ(shown.pixel(360, 300), qRgb(255, 0, 0));

  // Saved, the picture is its own 392 x 356 pixels, as drawn.
  const std::string bmp = (dir / "one.bmp").string();
  ASSERT_TRUE(p.windows.saveNumber(1, bmp));
  std::ifstream in(bmp, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, EncodeBmp(drawn.convertToFormat(QImage::Format_RGB32)).value_or("?"));
  EXPECT_EQ(QImage(QString::fromStdString(bmp)).size(), QSize(392, 356));
  CloseAllGraphicWindows();
  ResetGraphicsState();
  setPlatform(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
