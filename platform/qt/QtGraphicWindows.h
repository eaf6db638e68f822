#pragma once
// The graphic windows on Qt Widgets.
//
// Each window (`TGrafico`) is a small fixed-size window with a File menu
// ("&Save As") over a black client area. The run time draws into a QImage of
// the client size (a RasterSurface); the window's paint only copies that
// picture. The program's own drawing marks dirty rectangles, which `flush`
// shows; the window system's paint requests (the window exposed after being
// covered or minimised) are noted and handed to the window's paint handler by
// `flush` too, outside Qt's frames. So the program's updates never call the
// paint handler, and a graph is not redrawn from all its points after every
// segment.
//
// The Qt platform owns one QtGraphicWindows as its graphic windows' role; it
// calls `flush` before every wait and at most every ~16 ms while the program
// runs (`flushIfDue` does the timing).

#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/GraphicSurface.h"
#include "platform/Platform.h"

class QAction;
class QFileDialog;
class QMenu;
class QMenuBar;

namespace tarven {

class PictureSurface;

// One graphic window.
class TGrafico : public QWidget {
  Q_OBJECT

 public:
  // clientWidth x clientHeight: the drawing area below the menu bar.
  TGrafico(int clientWidth, int clientHeight, const QString& caption);
  ~TGrafico() override;

  PictureSurface& surface() { return *surface_; }
  // The drawing area (what grab() of a window's picture is taken from).
  QWidget* canvas() const { return canvas_; }

  // The program drew inside `r`; shown at the next flush.
  void markDirty(const QRect& r) { dirty_ |= r; }
  // Asks Qt to repaint what was marked.
  void showDirty();
  // True (once) when the window system asked for a paint since last asked.
  bool takeExpose();
  bool exposePending() const { return exposed_; }
  // Save As was picked while a picture was half drawn; it waits.
  bool savePending() const { return savePending_; }
  // How many paint requests and saves wait in all graphic windows: a pass of
  // message processing that finds none has nothing to look for in them.
  static int waitingCount() { return waiting_; }
  // Told the name a picture was saved under (the dialog confirmed).
  std::function<void(const std::string& path)> onSaved;

  QMenuBar* MainMenu1 = nullptr;
  QMenu* File1 = nullptr;
  QAction* Save1 = nullptr;
  // The save-picture dialog while it is open (null otherwise).
  QFileDialog* SavePictureDialog1 = nullptr;

 public slots:
  // Save As: the picture as it is now, written as a bitmap under the chosen
  // name whatever its extension. Picked in the middle of a drawing, it
  // waits until the picture is whole (QtGraphicWindows::savePending).
  void GuardaGrafico();

 protected:
  // The close box and the system menu cannot close a graphic window.
  void closeEvent(QCloseEvent* e) override;
  // Keys and clicks are taken without acting.
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  std::unique_ptr<PictureSurface> surface_;
  QWidget* canvas_ = nullptr;
  QRect dirty_;
  // The whole picture shown once more when the window has been quiet for a
  // moment after the last change (see showDirty).
  QTimer settle_;
  bool exposed_ = false;
  bool savePending_ = false;
  // Sets one of the two flags above, keeping waiting_ in step.
  void setWaiting(bool& flag, bool on) {
    if (flag != on) waiting_ += on ? 1 : -1;
    flag = on;
  }
  static inline int waiting_ = 0;
};

class QtGraphicWindows : public GraphicWindowHost {
 public:
  // `depth` counts the Qt frames below the program (a window placed by its
  // frame waits for the window manager, and handlers may run meanwhile);
  // without one the windows keep a count of their own.
  explicit QtGraphicWindows(int* depth = nullptr);
  ~QtGraphicWindows() override;

  // width, height: the outer size; the client area is what the frame leaves
  // (graphicClientWidth/Height), the same on every platform.
  int open(int width, int height, const std::string& caption, int left, int top) override;
  void close(int handle) override;
  void closeAll();
  GraphicSurface& surface(int handle) override;
  void setPaintHandler(int handle, std::function<void()> handler) override;
  void markDirty(int handle, int x, int y, int w, int h) override;
  // Calls the window's paint handler now, as a paint request would.
  void expose(int handle);
  // Window numbers count the open windows in opening order (the scripted
  // user's deeds name them so). Exposing a window that is not open does
  // nothing. saveNumber uses the window's own menu and save dialog, typing
  // `path` into it; false when there is no such window.
  void exposeNumber(int number);
  bool saveNumber(int number, const std::string& path);
  ConsoleGeometry geometry(int handle) const override;
  void setInputEnabled(int handle, bool enabled) override;
  void setDescriber(int handle, std::function<std::string()> describe) override;
  // Each window's accessible description brought up to date.
  void describe();
  // Brings the window to the front unless it is already active; the
  // keyboard focus stays where it is (the status window's OK that the
  // caller waits for next).
  void activate(int handle) override;

  // Carries out the Save As picked while pictures were half drawn. Call it
  // where none is, outside Qt's event processing.
  void savePending();

  // Shows every dirty area and, with `exposes`, hands the window system's
  // paint requests to the paint handlers. Call it outside Qt's event
  // processing.
  void flush(bool exposes = true);
  // flush() when ~16 ms have passed since the last one.
  void flushIfDue();
  // A paint request of the window system waits for a picture being drawn.
  bool exposesPending() const;

  TGrafico* window(int handle) const;
  int handleOfNumber(int number) const;
  // The number of an open window (its place in the opening order), 0 if none.
  int numberOfHandle(int handle) const;

  // What a person does to the windows that a replay must do again: a
  // picture saved (window number, the name given), a paint request after the
  // one every window gets when first shown (the graph is drawn anew). Not
  // called for the scripted user's own deeds.
  std::function<void(int number, const std::string& path)> onPersonSave;
  std::function<void(int number)> onRepaint;
  // Called after each window has opened.
  std::function<void()> onOpened;
  int count() const { return static_cast<int>(windows_.size()); }

 private:
  struct Entry {
    std::unique_ptr<TGrafico> widget;
    std::function<void()> paint;
    std::function<std::string()> describe;
    int width = 0, height = 0;  // outer size as asked
    bool painted = false;       // the first paint request was handed on
  };
  bool scripted_ = false;  // a deed of the scripted user is under way
  int ownDepth_ = 0;
  int& depth_;
  std::map<int, Entry> windows_;
  int nextHandle_ = 1;
  QElapsedTimer sinceFlush_;
};

}  // namespace tarven
