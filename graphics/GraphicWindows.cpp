#include "graphics/GraphicWindows.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "interaction/Dialogs.h"
#include "interaction/MessagePump.h"
#include "platform/Platform.h"

namespace tarven {

namespace {

constexpr const char* FontFaces[] = {"Arial", "Roman", "Courier", "Times"};
constexpr int FontSizes[] = {6, 8, 10, 12, 16};

// The surface of a window, or none once the program is ending: the status
// window's close handler has then taken every window away from the platform,
// and a repaint still running must not draw into what is gone.
GraphicSurface* surfaceOf(const GraphicWindow* w) {
  if (!w || TerminateRequested) return nullptr;
  return w->Surface ? w->Surface : &platform().graphicWindows().surface(w->Handle);
}

void markDirty(const GraphicWindow& w, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0 || TerminateRequested) return;
  platform().graphicWindows().markDirty(w.Handle, x, y, width, height);
}

void markLine(const GraphicWindow& w, int x1, int y1, int x2, int y2) {
  const int pad = std::max(1, static_cast<int>(w.PenWidth));
  const int left = std::min(x1, x2) - pad, top = std::min(y1, y2) - pad;
  markDirty(w, left, top, std::abs(x2 - x1) + 2 * pad + 1, std::abs(y2 - y1) + 2 * pad + 1);
}

void drawPenLine(GraphicWindow& w, int x1, int y1, int x2, int y2) {
  if (GraphicSurface* s = surfaceOf(&w)) {
    s->drawLine(x1, y1, x2, y2, w.PenColor, w.PenStyle, w.PenWidth);
    markLine(w, x1, y1, x2, y2);
  }
  w.PenX = x2;
  w.PenY = y2;
  w.CurrentX = x2;
  w.CurrentY = y2;
}

// The first part of writing a text, turned or not: anchor it, then write it
// horizontally with its top left corner at the anchored point. Returns that
// point and the size.
struct Placed {
  int x, y, width, height;
};
Placed writeHorizontal(GraphicWindow& w, GraphicSurface& s, int x, int y, const std::string& text) {
  const int width = s.textWidth(text, w.Font);
  const int height = s.textHeight(text, w.Font);
  if (w.HorzAlign == 1) x -= width / 2;
  if (w.HorzAlign == 2) x -= width;
  if (w.VertAlign == 1) y -= height;
  const Colour box = w.BrushColor;
  s.drawText(x, y, text, w.Font, w.FontColor, w.BrushClear ? nullptr : &box);
  markDirty(w, x, y, width + 1, height + 1);
  return {x, y, width, height};
}

// Turns the text's box a quarter turn counter-clockwise about its top left
// corner (x, y): the pixel at (x + i, y + j) goes to (x + j, y - i).
void turnQuarter(GraphicWindow& w, GraphicSurface& s, const Placed& p) {
  const int cols = p.width + 1, rows = p.height + 1;
  s.beginTurn(p.x, p.y, cols, rows, w.WindowColor);
  std::vector<Colour> box(static_cast<std::size_t>(cols) * rows);
  std::vector<bool> inside(box.size());
  for (int i = 0; i < cols; ++i)
    for (int j = 0; j < rows; ++j) {
      const int sx = p.x + i, sy = p.y + j;
      const std::size_t at = static_cast<std::size_t>(i) * rows + j;
      inside[at] = sx >= 0 && sy >= 0 && sx < s.width() && sy < s.height();
      if (inside[at]) box[at] = s.pixel(sx, sy);
    }
  for (int i = 0; i < cols; ++i)
    for (int j = 0; j < rows; ++j) s.setPixel(p.x + i, p.y + j, w.WindowColor);
  for (int i = 0; i < cols; ++i)
    for (int j = 0; j < rows; ++j) {
      const std::size_t at = static_cast<std::size_t>(i) * rows + j;
      // What lies outside the window was never drawn; nothing is carried over.
      if (inside[at]) s.setPixel(p.x + j, p.y - i, box[at]);
    }
  s.endTurn();
  markDirty(w, p.x, p.y - p.width, rows, cols);
}

int numberOf(const GraphicWindow* w) {
  if (!w) return 0;
  for (int n = 1; n <= MaxGraphicWindows; ++n)
    if (GraphicWindows[n].get() == w) return n;
  return 0;
}

// The paint handler the platform calls for window n; `handle` tells a window
// that has since been closed (and its number given to another) from this one.
void paintWindow(int n, int handle) {
  if (GraphicWindowHandle(n) != handle) return;
  Refresh(n);
}

}  // namespace

GraphicWindow::DrawState GraphicWindow::saveState() const {
  return {CurrentX,    CurrentY,   HorzAlign,  VertAlign, VerticalText,
          WindowColor, BrushColor, BrushClear, PenColor,  PenStyle,
          PenWidth,    PenX,       PenY,       Font,      FontColor};
}

void GraphicWindow::restoreState(const DrawState& s) {
  CurrentX = s.CurrentX;
  CurrentY = s.CurrentY;
  HorzAlign = s.HorzAlign;
  VertAlign = s.VertAlign;
  VerticalText = s.VerticalText;
  WindowColor = s.WindowColor;
  BrushColor = s.BrushColor;
  BrushClear = s.BrushClear;
  PenColor = s.PenColor;
  PenStyle = s.PenStyle;
  PenWidth = s.PenWidth;
  PenX = s.PenX;
  PenY = s.PenY;
  Font = s.Font;
  FontColor = s.FontColor;
}

int OpenGraphicWindow(std::int32_t width, std::int32_t height, const std::string& caption) {
  if (GraphicWindowCount >= MaxGraphicWindows) {
    ShowError("Maximum number of Graphic Windows exceeded");
    return 0;
  }
  // Windows are closed from the highest number down, so the next number is
  // the count plus one. Should a lower one have been closed first, its slot
  // is taken again rather than a window still open being lost.
  int k = 1;
  while (k <= MaxGraphicWindows && GraphicWindows[k]) ++k;
  if (k > MaxGraphicWindows) {
    ShowError("Maximum number of Graphic Windows exceeded");
    return 0;
  }

  // Place it: beside the row the previous windows form, or below them.
  int left = 1, top = 50;
  if (k > 1) {
    auto geometry = [](int j) {
      return platform().graphicWindows().geometry(GraphicWindows[j]->Handle);
    };
    const ConsoleGeometry previous = geometry(k - 1);
    int rowWidth = previous.width, columnHeight = previous.height;
    for (int j = k - 1; j > 1; --j) {
      const ConsoleGeometry gj = geometry(j), gb = geometry(j - 1);
      if (!(gb.left < gj.left)) break;
      rowWidth += gb.width;
    }
    for (int j = k - 1; j > 1; --j) {
      const ConsoleGeometry gj = geometry(j), gb = geometry(j - 1);
      if (!(gb.top < gj.top)) break;
      columnHeight += gb.height;
    }
    if (width < platform().screenWidth() - rowWidth) {
      left = rowWidth;
      top = previous.top;
    } else {
      left = geometry(1).left;
      top =
          height < platform().screenHeight() - columnHeight ? columnHeight + 50 : previous.top + 50;
    }
  }

  auto w = std::make_unique<GraphicWindow>();
  w->Handle = platform().graphicWindows().open(width, height, caption, left, top);
  w->Surface = &platform().graphicWindows().surface(w->Handle);
  const int handle = w->Handle;
  GraphicWindows[k] = std::move(w);
  ++GraphicWindowCount;
  platform().graphicWindows().setPaintHandler(handle, [k, handle] { paintWindow(k, handle); });
  CurrentGraphicWindow = GraphicWindows[k].get();
  ClearGraphicWindow();
  Pump(PumpPoint::Drawing);
  return k;
}

void SelectGraphicWindow(std::uint8_t n) {
  if (n >= 1 && n <= MaxGraphicWindows) CurrentGraphicWindow = GraphicWindows[n].get();
  Pump(PumpPoint::Drawing);
}

void ClearGraphicWindow() {
  GraphicWindow* w = CurrentGraphicWindow;
  if (GraphicSurface* s = surfaceOf(w); s && !w->BrushClear) {
    s->fillRect(0, 0, s->width(), s->height(), w->BrushColor);
    markDirty(*w, 0, 0, s->width(), s->height());
  }
  Pump(PumpPoint::Drawing);
}

void SetWindowColor(Colour colour) {
  if (GraphicWindow* w = CurrentGraphicWindow) {
    w->WindowColor = colour;
    w->BrushColor = colour;
    w->BrushClear = false;
  }
}

void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  if (GraphicWindow* w = CurrentGraphicWindow) drawPenLine(*w, x1, y1, x2, y2);
  Pump(PumpPoint::Drawing);
}

void DrawLineAgain(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  if (GraphicWindow* w = CurrentGraphicWindow) {
    if (GraphicSurface* s = surfaceOf(w))
      s->drawLineAgain(x1, y1, x2, y2, w->PenColor, w->PenStyle, w->PenWidth);
    w->PenX = x2;
    w->PenY = y2;
    w->CurrentX = x2;
    w->CurrentY = y2;
  }
  Pump(PumpPoint::Drawing);
}

void MovePen(std::int32_t x, std::int32_t y) {
  if (GraphicWindow* w = CurrentGraphicWindow) {
    w->PenX = x;
    w->PenY = y;
    w->CurrentX = x;
    w->CurrentY = y;
  }
  Pump(PumpPoint::Drawing);
}

void DrawLineTo(std::int32_t x, std::int32_t y) {
  if (GraphicWindow* w = CurrentGraphicWindow) drawPenLine(*w, w->PenX, w->PenY, x, y);
  Pump(PumpPoint::Drawing);
}

void PutPixel(std::int32_t x, std::int32_t y, Colour colour) {
  GraphicWindow* w = CurrentGraphicWindow;
  if (GraphicSurface* s = surfaceOf(w)) {
    s->setPixel(x, y, colour);
    markDirty(*w, x, y, 1, 1);
  }
  Pump(PumpPoint::Drawing);
}

void WriteTextAt(std::int32_t x, std::int32_t y, const std::string& text) {
  GraphicWindow* w = CurrentGraphicWindow;
  if (GraphicSurface* s = surfaceOf(w)) {
    const Placed p = writeHorizontal(*w, *s, x, y, text);
    if (w->VerticalText) turnQuarter(*w, *s, p);
    w->PenX = p.x + p.width;
    w->PenY = p.y;
  }
  Pump(PumpPoint::Drawing);
}

void WriteText(const std::string& text) {
  GraphicWindow* w = CurrentGraphicWindow;
  if (GraphicSurface* s = surfaceOf(w)) {
    const Placed p = writeHorizontal(*w, *s, w->CurrentX, w->CurrentY, text);
    w->PenX = p.x + p.width;
    w->PenY = p.y;
    w->CurrentX += p.width;
  }
  Pump(PumpPoint::Drawing);
}

void SetTextAnchor(std::uint8_t horizontal, std::uint8_t vertical) {
  if (GraphicWindow* w = CurrentGraphicWindow) {
    w->HorzAlign = horizontal;
    w->VertAlign = vertical;
  }
}

void SetTextFont(std::uint8_t face, std::uint8_t direction, std::uint8_t size) {
  GraphicWindow* w = CurrentGraphicWindow;
  if (!w) return;
  if (face < 4) w->Font.face = FontFaces[face];
  w->VerticalText = direction == 1;
  if (size < 5) w->Font.points = FontSizes[size];
}

std::int32_t TextWidthOf(const std::string& text) {
  const GraphicWindow* w = CurrentGraphicWindow;
  const GraphicSurface* s = surfaceOf(w);
  return s ? s->textWidth(text, w->Font) : 0;
}

std::int32_t GraphicClientWidth() {
  const GraphicSurface* s = surfaceOf(CurrentGraphicWindow);
  return s ? s->width() : 0;
}

std::int32_t GraphicClientHeight() {
  const GraphicSurface* s = surfaceOf(CurrentGraphicWindow);
  return s ? s->height() : 0;
}

void CloseGraphicWindow() {
  GraphicWindow* w = CurrentGraphicWindow;
  const int n = numberOf(w);
  if (n) {
    std::unique_ptr<GraphicWindow> closing = std::move(GraphicWindows[n]);
    CurrentGraphicWindow = nullptr;
    if (GraphicWindowCount > 0) --GraphicWindowCount;
    if (!TerminateRequested) platform().graphicWindows().close(closing->Handle);
    if (closing->OnClose) closing->OnClose();
  }
  Pump(PumpPoint::Drawing);
}

void CloseAllGraphicWindows() {
  // Every open window, whatever its number: none is left behind even when
  // windows were closed out of order.
  for (int k = 1; k <= MaxGraphicWindows; ++k) {
    if (!GraphicWindows[k]) continue;
    CurrentGraphicWindow = GraphicWindows[k].get();
    CloseGraphicWindow();
  }
  GraphicWindowCount = 0;
  CurrentGraphicWindow = nullptr;
}

int CurrentGraphicWindowNumber() { return numberOf(CurrentGraphicWindow); }

GraphicWindow* GraphicWindowNumber(int n) {
  return n >= 1 && n <= MaxGraphicWindows ? GraphicWindows[n].get() : nullptr;
}

int GraphicWindowHandle(int n) {
  const GraphicWindow* w = GraphicWindowNumber(n);
  return w ? w->Handle : 0;
}

void Refresh(int n) {
  GraphicWindow* w = GraphicWindowNumber(n);
  if (!w) return;
  if (w->SkipFirstPaint) {
    w->SkipFirstPaint = false;
    return;
  }
  if (!w->OnRepaint) return;
  // The repaint may draw in the middle of another drawing (it runs inside
  // that drawing's message processing). Whatever it selects and sets, the
  // interrupted drawing goes on in its own window with its own pen and font.
  GraphicWindow* current = CurrentGraphicWindow;
  const int currentNumber = numberOf(current);
  const int currentHandle = current ? current->Handle : 0;
  const GraphicWindow::DrawState currentState =
      current ? current->saveState() : GraphicWindow::DrawState{};
  const GraphicWindow::DrawState paintedState = w->saveState();
  const int handle = w->Handle;
  {
    HandlerScope scope;
    std::function<void()> repaint = w->OnRepaint;  // the handler outlives a rebinding
    repaint();
  }
  if (GraphicWindowHandle(n) == handle) GraphicWindows[n]->restoreState(paintedState);
  if (currentNumber && GraphicWindowHandle(currentNumber) == currentHandle) {
    CurrentGraphicWindow = GraphicWindows[currentNumber].get();
    CurrentGraphicWindow->restoreState(currentState);
  } else {
    CurrentGraphicWindow = nullptr;
  }
}

}  // namespace tarven
