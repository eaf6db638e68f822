#pragma once
// Graphic windows without a display: each is a picture in memory with the
// place and caption a window would have.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/GraphicSurface.h"
#include "platform/Platform.h"

namespace tarven {

class HeadlessGraphicWindows {
 public:
  HeadlessGraphicWindows();
  ~HeadlessGraphicWindows();

  int open(int width, int height, const std::string& caption, int left, int top);
  void close(int handle);
  void closeAll();
  GraphicSurface& surface(int handle);
  void setPaintHandler(int handle, std::function<void()> handler);
  // The window system asks window `handle` to repaint itself.
  void expose(int handle);
  // Window numbers count the open windows in the order they were opened (the
  // run time numbers its windows so): the deeds of the scripted user name them.
  void exposeNumber(int number);
  void saveNumber(int number, const std::string& path);
  ConsoleGeometry geometry(int handle) const;
  std::string caption(int handle) const;
  bool exists(int handle) const;

 private:
  struct Window;
  std::map<int, std::unique_ptr<Window>> windows_;
  int nextHandle_ = 1;
};

}  // namespace tarven
