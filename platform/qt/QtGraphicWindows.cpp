#include "platform/qt/QtGraphicWindows.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "base/FileIO.h"
#include "platform/DrawingScope.h"
#include "platform/qt/QtFrames.h"
#include "platform/qt/QtSession.h"
#include "platform/raster/RasterSurface.h"
#include "platform/raster/VectorSurface.h"

namespace tarven {

namespace {

// The client area: shows the picture and nothing else. Under a scale factor
// it shows the picture drawn at the screen's pixels, where there is one for
// the scale the window has now.
class GraphicCanvas : public QWidget {
 public:
  GraphicCanvas(PictureSurface& surface, QWidget* parent) : QWidget(parent), surface_(surface) {
    setObjectName("Canvas");
    setFixedSize(surface.width(), surface.height());
    setAttribute(Qt::WA_OpaquePaintEvent);  // the picture covers every pixel
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    const QRect r = e->rect();
    const ScaledSurface* scaled = surface_.scaled();
    if (scaled && scaled->scale() == devicePixelRatioF()) {
      const double s = scaled->scale();
      p.drawImage(QRectF(r), scaled->image(),
                  QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s));
      return;
    }
    p.drawImage(r, surface_.raster().image(), r);
  }

 private:
  PictureSurface& surface_;
};

// The types Save As offers, the bitmap first (the one chosen unless the
// person chooses another).
const PictureType SaveTypes[] = {PictureType::Bmp, PictureType::Png, PictureType::Svg,
                                 PictureType::Pdf};
QString filterOf(PictureType type) {
  switch (type) {
    case PictureType::Png: return "PNG pictures (*.png)";
    case PictureType::Svg: return "SVG drawings (*.svg)";
    case PictureType::Pdf: return "PDF documents (*.pdf)";
    case PictureType::Bmp: break;
  }
  return "Bitmaps (*.bmp)";
}

}  // namespace

// --- TGrafico ------------------------------------------------------------------

TGrafico::TGrafico(int clientWidth, int clientHeight, const QString& caption)
    : QWidget(nullptr, Qt::Window),
      surface_(std::make_unique<PictureSurface>(clientWidth, clientHeight)) {
  setObjectName("TGrafico");
  setWindowTitle(caption);
  // An ordinary window of the program, stacked with the others: a tool
  // window is kept above every ordinary window of its program by most window
  // managers, and would cover the status window's OK and Interrupt and the
  // running options. No maximise button: the size is fixed.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  // The window's colour, black, is the picture's: a new surface is black
  // and covers the whole client area.
  setFocusPolicy(Qt::StrongFocus);
  // A graph opens without taking the keyboard from the window that has it
  // (the status window's Interrupt during a run, the graphics dialog after
  // Apply); F6 reaches it.
  setAttribute(Qt::WA_ShowWithoutActivating);

  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName("MainMenu1");
  File1 = MainMenu1->addMenu("&File");
  File1->setObjectName("File1");
  Save1 = File1->addAction("&Save As");
  Save1->setObjectName("Save1");
  connect(Save1, &QAction::triggered, this, &TGrafico::GuardaGrafico);

  canvas_ = new GraphicCanvas(*surface_, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(MainMenu1);
  layout->addWidget(canvas_);
  // Not sizeable by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // A compositing window manager (mutter on X11) now and then keeps showing
  // an area of the window as it was before its last change, although the
  // window holds the new pixels: it takes the area again only with a later
  // change there. While a run draws, later changes come soon; after the last
  // segments of a run, or of a redraw before a wait, none comes, and the
  // screen would keep lacking them for as long as the program waits. So the
  // whole picture is shown once more when the window has been quiet for a
  // quarter of a second: the same pixels again, which makes the compositor
  // take the whole window anew.
  settle_.setSingleShot(true);
  settle_.setInterval(250);
  connect(&settle_, &QTimer::timeout, canvas_, [this] { canvas_->update(); });

  // Paint requests of the window system arrive at the native window as
  // expose events; the program's own updates do not.
  create();
  if (QWindow* w = windowHandle()) {
    w->installEventFilter(this);
    // Under a scale factor the picture is also drawn at the screen's pixels,
    // for the window to show sharply; the picture itself, which is read back
    // and saved, keeps its own pixels.
    if (w->devicePixelRatio() != 1.0) surface_->showScaled(w->devicePixelRatio());
  }
}

TGrafico::~TGrafico() {
  setWaiting(exposed_, false);
  setWaiting(savePending_, false);
}

void TGrafico::showDirty() {
  if (dirty_.isEmpty()) return;
  canvas_->update(dirty_ & canvas_->rect());
  dirty_ = QRect();
  settle_.start();
}

bool TGrafico::takeExpose() {
  const bool e = exposed_;
  setWaiting(exposed_, false);
  return e;
}

bool TGrafico::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
    setWaiting(exposed_, true);
  return QWidget::eventFilter(watched, e);
}

void TGrafico::closeEvent(QCloseEvent* e) { e->ignore(); }
void TGrafico::keyPressEvent(QKeyEvent* e) { e->accept(); }
void TGrafico::mousePressEvent(QMouseEvent* e) { e->accept(); }
void TGrafico::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }

void TGrafico::GuardaGrafico() {
  // Picked while the program draws: the picture is saved once it is whole.
  if (!PicturesWhole()) {
    setWaiting(savePending_, true);
    return;
  }
  setWaiting(savePending_, false);
  // The picture as it stands now, whatever the dialog covers later.
  const QImage picture = surface_->raster().image().copy();
  const VectorSurface drawing = surface_->drawing();
  QFileDialog dialog(this, "Save As", QDir::currentPath());
  dialog.setObjectName("SavePictureDialog1");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (PictureType t : SaveTypes) filters << filterOf(t);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix("bmp");
  // A name typed without an extension gets the chosen type's.
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& f) {
    dialog.setDefaultSuffix(
        PictureExtension(SaveTypes[std::max<qsizetype>(0, filters.indexOf(f))]));
  });
  SavePictureDialog1 = &dialog;
  const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  SavePictureDialog1 = nullptr;
  if (!accepted) return;
  const PictureType type =
      SaveTypes[std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()))];
  QString path = dialog.selectedFiles().first();
  // The type chosen decides what is written. A name that ends in another
  // type's extension gets the chosen one's after it, so that a file's name
  // never belies its contents (and a replay, which goes by the name, saves
  // the same type).
  if (PictureTypeOfName(path.toStdString()) != type) path += QString(".") + PictureExtension(type);
  if (onSaved) onSaved(path.toStdString());
  std::string error;
  const std::string name = path.toStdString();
  const bool saved = type == PictureType::Bmp   ? SavePicture(picture, name, "BMP", &error)
                     : type == PictureType::Png ? SavePicture(picture, name, "PNG", &error)
                     : type == PictureType::Svg ? drawing.saveSvg(name, &error)
                                                : drawing.savePdf(name, &error);
  if (!saved) {
    NoteFailedOutput(IOError(path.toStdString(), "the picture could not be saved: " + error));
    QMessageBox::critical(
        this, "Error",
        QString("Cannot save the picture as %1:\n%2").arg(path, QString::fromStdString(error)));
  }
}

// --- QtGraphicWindows ------------------------------------------------------------

QtGraphicWindows::QtGraphicWindows(int* depth) : depth_(depth ? *depth : ownDepth_) {
  sinceFlush_.start();
}
QtGraphicWindows::~QtGraphicWindows() = default;

int QtGraphicWindows::open(int width, int height, const std::string& caption, int left, int top) {
  QtFrame frame(depth_);
  Entry e;
  e.width = width;
  e.height = height;
  e.widget = std::make_unique<TGrafico>(graphicClientWidth(width), graphicClientHeight(height),
                                        QString::fromStdString(caption));
  // Placed by the frame: a row of windows keeps one top whatever the frame.
  ShowByFrame(e.widget.get(), QPoint(left, top));
  const int handle = nextHandle_++;
  e.widget->onSaved = [this, handle](const std::string& path) {
    if (!scripted_ && onPersonSave) onPersonSave(numberOfHandle(handle), path);
  };
  windows_[handle] = std::move(e);
  if (onOpened) onOpened();
  return handle;
}

void QtGraphicWindows::close(int handle) { windows_.erase(handle); }

void QtGraphicWindows::setDescriber(int handle, std::function<std::string()> describe) {
  auto it = windows_.find(handle);
  if (it != windows_.end()) it->second.describe = std::move(describe);
}

void QtGraphicWindows::describe() {
  for (auto& [handle, e] : windows_) {
    if (!e.describe) continue;
    const QString text = QString::fromStdString(e.describe());
    if (!text.isEmpty() && e.widget->accessibleDescription() != text)
      e.widget->setAccessibleDescription(text);
  }
}

void QtGraphicWindows::closeAll() { windows_.clear(); }

TGrafico* QtGraphicWindows::window(int handle) const {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : it->second.widget.get();
}

GraphicSurface& QtGraphicWindows::surface(int handle) {
  return windows_.at(handle).widget->surface();
}

void QtGraphicWindows::setPaintHandler(int handle, std::function<void()> handler) {
  windows_.at(handle).paint = std::move(handler);
}

void QtGraphicWindows::markDirty(int handle, int x, int y, int w, int h) {
  if (TGrafico* g = window(handle)) g->markDirty(QRect(x, y, w, h));
}

void QtGraphicWindows::expose(int handle) {
  auto it = windows_.find(handle);
  if (it == windows_.end() || !it->second.paint) return;
  std::function<void()> paint = it->second.paint;  // the handler may close windows
  paint();
}

int QtGraphicWindows::handleOfNumber(int number) const {
  int n = 0;
  for (const auto& [handle, e] : windows_)
    if (++n == number) return handle;
  return 0;
}

int QtGraphicWindows::numberOfHandle(int handle) const {
  int n = 0;
  for (const auto& [h, e] : windows_) {
    ++n;
    if (h == handle) return n;
  }
  return 0;
}

void QtGraphicWindows::exposeNumber(int number) {
  if (int handle = handleOfNumber(number)) expose(handle);
}

bool QtGraphicWindows::saveNumber(int number, const std::string& path) {
  TGrafico* g = window(handleOfNumber(number));
  if (!g) return false;
  // Type the name into the dialog once it is open, as a person would, and
  // press Save.
  const QString name = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
  QPointer<TGrafico> target(g);
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&timer, target, name] {
    if (!target || !target->SavePictureDialog1 || !target->SavePictureDialog1->isVisible()) return;
    QFileDialog* d = target->SavePictureDialog1;
    // The type a script's name asks for, chosen as a person chooses it.
    d->selectNameFilter(filterOf(PictureTypeOfName(name.toStdString())));
    if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit")) edit->setText(name);
    timer.stop();
    static_cast<QDialog*>(d)->accept();  // the Save button
  });
  timer.start();
  scripted_ = true;
  g->Save1->trigger();
  scripted_ = false;
  return true;
}

ConsoleGeometry QtGraphicWindows::geometry(int handle) const {
  auto it = windows_.find(handle);
  if (it == windows_.end()) return {};
  const QPoint at = FrameGeometry(it->second.widget.get()).topLeft();
  return {at.x(), at.y(), it->second.width, it->second.height};
}

void QtGraphicWindows::setInputEnabled(int handle, bool enabled) {
  if (TGrafico* g = window(handle)) g->setEnabled(enabled);
}

void QtGraphicWindows::activate(int handle) {
  // Brought to the front, so that the person sees which graph is being
  // closed, but the keyboard stays where it is: every caller goes on to wait
  // for the status window's OK, which must take Return.
  TGrafico* g = window(handle);
  if (!g || g->isActiveWindow()) return;
  BringToFront(g, false);
}

void QtGraphicWindows::savePending() {
  // The save dialogs run message processing; windows are looked up afresh.
  std::vector<int> waiting;
  for (auto& [handle, e] : windows_)
    if (e.widget->savePending()) waiting.push_back(handle);
  for (int handle : waiting)
    if (TGrafico* g = window(handle); g && g->savePending()) g->GuardaGrafico();
}

void QtGraphicWindows::flush(bool exposes) {
  sinceFlush_.restart();
  for (auto& [handle, e] : windows_) e.widget->showDirty();
  if (!exposes) return;
  // Paint handlers draw and process messages; windows may come and go
  // meanwhile, so they are looked up afresh one by one.
  std::vector<int> exposed;
  for (auto& [handle, e] : windows_)
    if (e.widget->takeExpose()) exposed.push_back(handle);
  for (int handle : exposed) {
    auto it = windows_.find(handle);
    if (it == windows_.end()) continue;
    if (it->second.painted && onRepaint) onRepaint(numberOfHandle(handle));
    it->second.painted = true;
    expose(handle);
  }
}

bool QtGraphicWindows::exposesPending() const {
  for (const auto& [handle, e] : windows_)
    if (e.widget->exposePending()) return true;
  return false;
}

void QtGraphicWindows::flushIfDue() {
  if (sinceFlush_.elapsed() >= 16) flush();
}

}  // namespace tarven
