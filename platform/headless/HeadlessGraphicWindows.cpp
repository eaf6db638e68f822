#include "platform/headless/HeadlessGraphicWindows.h"

#include <stdexcept>
#include <vector>

namespace tarven {

namespace {
// Minimal picture until the raster surface exists.
class MemorySurface : public GraphicSurface {
 public:
  MemorySurface(int w, int h) : w_(w), h_(h), pixels_(static_cast<std::size_t>(w * h), 0) {}
  int width() const override { return w_; }
  int height() const override { return h_; }
  void drawLine(int, int, int, int, Colour, int, int) override {}
  void setPixel(int x, int y, Colour c) override {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) pixels_[static_cast<std::size_t>(y * w_ + x)] = c;
  }
  Colour pixel(int x, int y) const override {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) return pixels_[static_cast<std::size_t>(y * w_ + x)];
    return 0;
  }
  void fillRect(int, int, int, int, Colour) override {}
  void drawText(int, int, const std::string&, const FontSpec&, Colour, const Colour*) override {}
  int textWidth(const std::string& s, const FontSpec&) const override {
    return static_cast<int>(s.size()) * 6;
  }
  int textHeight(const std::string&, const FontSpec&) const override { return 12; }
  bool saveBmp(const std::string&, std::string* e) const override {
    if (e) *e = "not supported";
    return false;
  }
  bool savePng(const std::string&, std::string* e) const override {
    if (e) *e = "not supported";
    return false;
  }

 private:
  int w_, h_;
  std::vector<Colour> pixels_;
};
}  // namespace

struct HeadlessGraphicWindows::Window {
  std::string caption;
  ConsoleGeometry geometry;
  std::unique_ptr<GraphicSurface> surface;
  std::function<void()> paint;
};

HeadlessGraphicWindows::HeadlessGraphicWindows() = default;
HeadlessGraphicWindows::~HeadlessGraphicWindows() = default;

int HeadlessGraphicWindows::open(int width, int height, const std::string& caption, int left,
                                 int top) {
  auto w = std::make_unique<Window>();
  w->caption = caption;
  w->geometry = {left, top, width, height};
  w->surface = std::make_unique<MemorySurface>(width > 0 ? width : 1, height > 0 ? height : 1);
  int handle = nextHandle_++;
  windows_[handle] = std::move(w);
  return handle;
}

void HeadlessGraphicWindows::close(int handle) { windows_.erase(handle); }
void HeadlessGraphicWindows::closeAll() { windows_.clear(); }

GraphicSurface& HeadlessGraphicWindows::surface(int handle) {
  return *windows_.at(handle)->surface;
}

void HeadlessGraphicWindows::setPaintHandler(int handle, std::function<void()> handler) {
  windows_.at(handle)->paint = std::move(handler);
}

void HeadlessGraphicWindows::expose(int handle) {
  auto it = windows_.find(handle);
  if (it != windows_.end() && it->second->paint) it->second->paint();
}

void HeadlessGraphicWindows::exposeNumber(int number) {
  int n = 0;
  for (auto& [handle, w] : windows_)
    if (++n == number) return expose(handle);
}

void HeadlessGraphicWindows::saveNumber(int number, const std::string& path) {
  int n = 0;
  for (auto& [handle, w] : windows_)
    if (++n == number) {
      w->surface->saveBmp(path, nullptr);
      return;
    }
}

ConsoleGeometry HeadlessGraphicWindows::geometry(int handle) const {
  return windows_.at(handle)->geometry;
}

std::string HeadlessGraphicWindows::caption(int handle) const {
  return windows_.at(handle)->caption;
}

bool HeadlessGraphicWindows::exists(int handle) const { return windows_.count(handle) != 0; }

}  // namespace tarven
