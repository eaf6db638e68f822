#pragma once
// Graphic windows without a display: each is a picture in memory (a
// RasterSurface, drawn exactly as the Qt windows draw) with the place, caption
// and state a window would have.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/GraphicSurface.h"
#include "platform/Platform.h"

namespace tarven {

class RasterSurface;

class HeadlessGraphicWindows : public GraphicWindowHost {
 public:
  HeadlessGraphicWindows();
  ~HeadlessGraphicWindows() override;

  // width, height: the outer size; the picture is the client area inside the
  // frame (graphicClientWidth/Height).
  int open(int width, int height, const std::string& caption, int left, int top) override;
  void close(int handle) override;
  void closeAll();
  GraphicSurface& surface(int handle) override;
  RasterSurface& raster(int handle);
  void setPaintHandler(int handle, std::function<void()> handler) override;
  // Nothing is shown: the picture is all there is.
  void markDirty(int, int, int, int, int) override {}
  // The window system asks window `handle` to repaint itself.
  void expose(int handle);
  // Window numbers count the open windows in the order they were opened (the
  // run time numbers its windows so): the deeds of the scripted user name them.
  // Exposing a window that is not open does nothing; saving one is a script
  // error (ScriptError).
  void exposeNumber(int number);
  void saveNumber(int number, const std::string& path);
  // The handle of the number-th open window, 0 when there is none.
  int handleOfNumber(int number) const;
  ConsoleGeometry geometry(int handle) const override;
  std::string caption(int handle) const;
  bool exists(int handle) const;
  int count() const { return static_cast<int>(windows_.size()); }
  void setInputEnabled(int handle, bool enabled) override;
  bool inputEnabled(int handle) const;
  void activate(int handle) override { active_ = handle; }
  int active() const { return active_; }

 private:
  struct Window;
  std::map<int, std::unique_ptr<Window>> windows_;
  int nextHandle_ = 1;
  int active_ = 0;
};

}  // namespace tarven
