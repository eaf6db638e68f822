#include "platform/headless/HeadlessGraphicWindows.h"

#include "base/FileIO.h"
#include "platform/UserScript.h"
#include "platform/raster/RasterSurface.h"
#include "platform/raster/VectorSurface.h"

namespace tarven {

struct HeadlessGraphicWindows::Window {
  std::string caption;
  ConsoleGeometry geometry;
  std::unique_ptr<PictureSurface> surface;
  std::function<void()> paint;
  bool inputEnabled = true;
  // A window shown is painted once by the window system straight away.
  bool firstPaintDue = true;
};

HeadlessGraphicWindows::HeadlessGraphicWindows() = default;
HeadlessGraphicWindows::~HeadlessGraphicWindows() = default;

int HeadlessGraphicWindows::open(int width, int height, const std::string& caption, int left,
                                 int top) {
  auto w = std::make_unique<Window>();
  w->caption = caption;
  w->geometry = {left, top, width, height};
  w->surface =
      std::make_unique<PictureSurface>(graphicClientWidth(width), graphicClientHeight(height));
  const int handle = nextHandle_++;
  windows_[handle] = std::move(w);
  active_ = handle;  // a window shown comes to the front
  return handle;
}

void HeadlessGraphicWindows::close(int handle) {
  windows_.erase(handle);
  if (active_ == handle) active_ = 0;
}

void HeadlessGraphicWindows::closeAll() {
  windows_.clear();
  active_ = 0;
}

GraphicSurface& HeadlessGraphicWindows::surface(int handle) {
  return *windows_.at(handle)->surface;
}

RasterSurface& HeadlessGraphicWindows::raster(int handle) {
  return windows_.at(handle)->surface->raster();
}

void HeadlessGraphicWindows::setPaintHandler(int handle, std::function<void()> handler) {
  Window& w = *windows_.at(handle);
  w.paint = std::move(handler);
  // The paint every window gets when it is first shown (a display sends it
  // right after showing): the handler learns of it as soon as it is there.
  if (w.firstPaintDue && w.paint) {
    w.firstPaintDue = false;
    expose(handle);
  }
}

void HeadlessGraphicWindows::expose(int handle) {
  auto it = windows_.find(handle);
  if (it == windows_.end() || !it->second->paint) return;
  // The handler may open or close windows; it runs from its own copy.
  std::function<void()> paint = it->second->paint;
  paint();
}

int HeadlessGraphicWindows::handleOfNumber(int number) const {
  int n = 0;
  for (const auto& [handle, w] : windows_)
    if (++n == number) return handle;
  return 0;
}

void HeadlessGraphicWindows::exposeNumber(int number) {
  if (int handle = handleOfNumber(number)) expose(handle);
}

void HeadlessGraphicWindows::saveNumber(int number, const std::string& path) {
  const int handle = handleOfNumber(number);
  if (!handle)
    throw ScriptError("save " + std::to_string(number) + ": there is no graphic window " +
                      std::to_string(number) + " open (" + std::to_string(windows_.size()) +
                      " open)");
  // Save As writes the client area as it is drawn now, of the type the
  // name's extension asks for (a bitmap for any other). A failure is the
  // window system's own message, which here goes to the error stream; the
  // run goes on, and the exit status tells of the missing picture.
  std::string error;
  if (!SavePictureAs(*windows_.at(handle)->surface, PictureTypeOfName(path), path, &error))
    NoteFailedOutput(IOError(path, "the picture could not be saved: " + error));
}

ConsoleGeometry HeadlessGraphicWindows::geometry(int handle) const {
  return windows_.at(handle)->geometry;
}

std::string HeadlessGraphicWindows::caption(int handle) const {
  return windows_.at(handle)->caption;
}

bool HeadlessGraphicWindows::exists(int handle) const { return windows_.count(handle) != 0; }

void HeadlessGraphicWindows::setInputEnabled(int handle, bool enabled) {
  auto it = windows_.find(handle);
  if (it != windows_.end()) it->second->inputEnabled = enabled;
}

bool HeadlessGraphicWindows::inputEnabled(int handle) const {
  auto it = windows_.find(handle);
  return it != windows_.end() && it->second->inputEnabled;
}

}  // namespace tarven
