#pragma once
// Drawing under way. While the plotter draws a graph, its picture is half
// done; the passes of message processing inside the drawing must not show
// it to anyone who keeps it (a picture saved) or start it over (a repaint
// asked for by a deed). The plotter marks its drawing with a DrawingScope;
// the platforms carry out such deeds only where DrawingDepth is 0: at a wait
// outside any drawing, or between two events.

namespace tarven {

inline int DrawingDepth = 0;

struct DrawingScope {
  DrawingScope() { ++DrawingDepth; }
  ~DrawingScope() { --DrawingDepth; }
  DrawingScope(const DrawingScope&) = delete;
  DrawingScope& operator=(const DrawingScope&) = delete;
};

// No picture is half drawn now.
inline bool PicturesWhole() { return DrawingDepth == 0; }

}  // namespace tarven
