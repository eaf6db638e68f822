#pragma once
// The plotter: turns the values written into a graph record into an animated
// graph in a graphic window, and makes, closes and releases graph records.

#include <string>

#include "graphics/GraphRecord.h"

namespace tarven {

// When not empty (a batch run), each graph's closing redraw is also written
// into this folder as graph-N.bmp and graph-N.png.
inline std::string BatchPictureDir;

// The time label last written on a time plot; one for all graphs.
inline std::string LastTimeLabel = "       ";

void PlotGraph(TDatosGrafico& graph);
void InitGraphics();
// Appends one fresh record; false (after "Too many graphics") when 100 exist.
bool NewGraph();
void CloseGraphics();
void RepaintGraph(TDatosGrafico& graph);

// Installs the plotter's hooks in the kernel (closing graphics at the end of
// the program, of replications, from the main menu; graph set-up of a basic
// experiment).
void InstallGraphicsHooks();

void ResetGraphicsState();

}  // namespace tarven
