#pragma once
// The run time's graphic windows: up to 150 small windows with a black
// drawing surface, numbered in the order they were opened and placed side by
// side across the screen, and the primitives that draw in the current one
// (lines, pixels, texts in four faces and two directions, colours, pens).
//
// The window system's side (the window, its picture, Save As) lives behind
// the platform; this table keeps what the run time knows of each window: the
// text and pen positions, the text anchor and direction, the pen, font and
// brush, and the repaint handler the plotter installs.
//
// Operations that process messages once before they return (a paint of any
// window or a menu command may then run) say so.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/StateRegistry.h"
#include "platform/GraphicSurface.h"

namespace tarven {

constexpr int MaxGraphicWindows = 150;

// One open graphic window as the run time sees it.
struct GraphicWindow {
  int Handle = 0;  // the platform's window
  // The platform's drawing surface of the window, which lives as long as
  // the window; found once rather than at every drawing primitive.
  GraphicSurface* Surface = nullptr;
  std::int32_t CurrentX = 1, CurrentY = 1;  // text position: where WriteText writes
  // Text anchor. Horizontal: 0 left edge, 1 centre, 2 right edge (others: 0).
  // Vertical: 1 bottom edge, anything else top edge.
  std::uint8_t HorzAlign = 0, VertAlign = 0;
  bool VerticalText = false;   // WriteTextAt turns texts to read upwards
  bool SkipFirstPaint = true;  // the window system's first paint is ignored
  // Called by every paint after the first (the plotter's RepaintGraph).
  std::function<void()> OnRepaint;
  // Called when the window is destroyed: whoever bound the window to data
  // (the plotter, to a graph record) learns that the binding has ended.
  std::function<void()> OnClose;
  // Who drew the window: the plotter marks a graph's window with its record,
  // so that a graph never draws into another graph's window.
  const void* Owner = nullptr;

  // The surface's drawing state.
  Colour WindowColor = 0;  // what the window is erased with: black at first
  Colour BrushColor = 0;
  bool BrushClear = true;  // texts have no background box until SetWindowColor
  Colour PenColor = 0;
  std::uint8_t PenStyle = 0;
  std::int32_t PenWidth = 1;
  std::int32_t PenX = 0, PenY = 0;  // where DrawLineTo draws from
  FontSpec Font{"Arial", 8};
  Colour FontColor = 0;

  // Everything above that drawing changes, as one value.
  struct DrawState {
    std::int32_t CurrentX, CurrentY;
    std::uint8_t HorzAlign, VertAlign;
    bool VerticalText;
    Colour WindowColor, BrushColor;
    bool BrushClear;
    Colour PenColor;
    std::uint8_t PenStyle;
    std::int32_t PenWidth, PenX, PenY;
    FontSpec Font;
    Colour FontColor;
  };
  DrawState saveState() const;
  void restoreState(const DrawState& s);
};

struct GraphicWindowTableState {
  // Slot k holds the window opened as number k (slot 0 unused).
  std::array<std::unique_ptr<GraphicWindow>, MaxGraphicWindows + 1> GraphicWindows;
  std::uint8_t GraphicWindowCount = 0;
  // Where the drawing primitives draw; null when no window is current.
  GraphicWindow* CurrentGraphicWindow = nullptr;
};

// Assigning a fresh one forgets every window without asking the platform
// (ResetProcessState).
inline GraphicWindowTableState GraphicWindowTable;
inline const StateRegistration GraphicWindowTableReset{StateLevel::ReportsAndGraphics,
                                                       "GraphicWindowTableState",
                                                       [] { GraphicWindowTable = {}; }};

inline std::array<std::unique_ptr<GraphicWindow>, MaxGraphicWindows + 1>& GraphicWindows =
    GraphicWindowTable.GraphicWindows;
inline std::uint8_t& GraphicWindowCount = GraphicWindowTable.GraphicWindowCount;
inline GraphicWindow*& CurrentGraphicWindow = GraphicWindowTable.CurrentGraphicWindow;

// Opens a window of the given outer size and caption, places it beside the
// others, makes it current and clears it; processes messages. Returns its
// number, or 0 after "Maximum number of Graphic Windows exceeded".
int OpenGraphicWindow(std::int32_t width, std::int32_t height, const std::string& caption);
// Window n becomes current when 1 <= n <= 150 (no window is current when slot
// n is empty); other numbers change nothing. Processes messages.
void SelectGraphicWindow(std::uint8_t n);
// Fills the client area with the brush (nothing with a clear brush).
// Processes messages.
void ClearGraphicWindow();
void SetWindowColor(Colour colour);
// The pen's colour (and the text's), and its style and width, of the current
// window: set for every segment of every curve, so written here, where the
// point loops see them whole.
inline void SetDrawColor(Colour colour) {
  if (GraphicWindow* w = CurrentGraphicWindow) {
    w->PenColor = colour;
    w->FontColor = colour;
  }
}
inline void SetPen(std::uint8_t style, std::int32_t width) {
  if (GraphicWindow* w = CurrentGraphicWindow) {
    w->PenStyle = style;
    w->PenWidth = width;
  }
}
// Line drawing moves the pen and the text position to the line's end.
// All three process messages.
void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
void MovePen(std::int32_t x, std::int32_t y);
void DrawLineTo(std::int32_t x, std::int32_t y);
// DrawLine of a line that changes no pixel, for it repeats what was drawn
// last since the pen was set the same (the plotter's repeated dots): the
// pixels are left alone and nothing is marked for repainting, but a drawing
// kept beside them (SVG, PDF) gets the line as it would have. Processes
// messages as DrawLine does.
void DrawLineAgain(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
void PutPixel(std::int32_t x, std::int32_t y, Colour colour);  // processes messages
// Writes `text` anchored at (x, y), turned when VerticalText is set; the pen
// moves to the right end of the text's top edge. Processes messages.
void WriteTextAt(std::int32_t x, std::int32_t y, const std::string& text);
// Writes `text` at the text position (never turned) and advances CurrentX by
// its width. Processes messages.
void WriteText(const std::string& text);
void SetTextAnchor(std::uint8_t horizontal, std::uint8_t vertical);
// Face 0 "Arial", 1 "Roman", 2 "Courier", 3 "Times"; direction 1 vertical;
// size 0..4 for 6, 8, 10, 12, 16 points. Other codes keep face and size.
void SetTextFont(std::uint8_t face, std::uint8_t direction, std::uint8_t size);
std::int32_t TextWidthOf(const std::string& text);
std::int32_t GraphicClientWidth();
std::int32_t GraphicClientHeight();
// Destroys the current window; no window is current afterwards. Processes
// messages.
void CloseGraphicWindow();
// Closes every open window.
void CloseAllGraphicWindows();

// The number of the current window, 0 when none is current.
int CurrentGraphicWindowNumber();
// The window of number n, null when there is none.
GraphicWindow* GraphicWindowNumber(int n);
// The platform's handle of window n, 0 when there is none.
int GraphicWindowHandle(int n);
// The paint handler of window n (`Refresh`): the first paint is skipped, every
// later one calls OnRepaint. The current window and the drawing state are
// the same after it as before, so a repaint in the middle of a drawing never
// sends the rest of that drawing elsewhere.
void Refresh(int n);

}  // namespace tarven
