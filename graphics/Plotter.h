#pragma once
// The plotter: turns the values written into a graph record into an animated
// graph in a graphic window, and makes, closes and releases graph records.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/StateRegistry.h"
#include "graphics/GraphRecord.h"

namespace tarven {

struct PlotterState {
  // When not empty (a batch run), each graph's closing redraw is also
  // written into this folder as graph-N.bmp and graph-N.png (N the graph's
  // number); the folder is made when missing.
  std::string BatchPictureDir;
  // The time label last written on a time plot; one for all graphs.
  std::string LastTimeLabel = "       ";
  // Records that were replaced while their windows stayed open (a new
  // experiment set up under GraphSetupMode): each is released when its
  // window closes.
  std::vector<std::unique_ptr<TDatosGrafico>> Retained;
};

inline PlotterState Plotter;
inline const StateRegistration PlotterReset{StateLevel::ReportsAndGraphics, "PlotterState",
                                            [] { Plotter = {}; }};

inline std::string& BatchPictureDir = Plotter.BatchPictureDir;
inline std::string& LastTimeLabel = Plotter.LastTimeLabel;

// Draws one step of the graph, as its phase (GraphPhase) has it: the first
// call opens its window and draws the whole graph, later ones one segment
// per curve; a graph being closed gets its closing redraw. A graph whose
// window could not be opened draws nothing, ever.
void PlotGraph(TDatosGrafico& graph);
// Fresh records in Graphs[1..GraphCount]; unless GraphSetupMode is set, the
// open windows of the old ones are closed first, each after its closing
// redraw and a "Continue".
void InitGraphics();
// Appends one fresh record; false (after "Too many graphics") when 100 exist.
bool NewGraph();
// Shows every open graph once more in its final scale, from the highest
// number down, each closed after a "Continue"; releases every record.
void CloseGraphics();
// The repaint handler of a graph window.
void RepaintGraph(TDatosGrafico& graph);

// The record in slot g for a caller that goes on plotting after the graphics
// were closed (a run continued with additional time): an emptied slot
// 1..GraphCount gets a fresh record, as InitGraphics makes them, so that the
// continuation shows in a new window. Null for a slot outside 1..GraphCount.
TDatosGrafico* EnsureGraph(int g);

// The pixel row of value v on curve k, and the pixel column of x value u, in
// the graph's present scale.
std::int32_t PixelY(const TDatosGrafico& graph, int k, double v);

// Points on the pixels of the point before are drawn again in full, even
// where that changes no pixel (for comparing the pictures both ways).
inline bool DrawRepeatedDots = false;
std::int32_t PixelX(const TDatosGrafico& graph, double u);

// What a graph shows, in words, for a screen reader: its caption, its axes
// with their ranges in the present scale, and the latest point drawn.
std::string DescribeGraph(const TDatosGrafico& graph);

// How many replaced records wait for their windows to close (tests).
std::size_t RetainedGraphCount();

// The graphics back to the state at program start: no graph records, no
// windows, the plotter's own state fresh.
void ResetGraphicsState();

// The graph settings for a fresh experiment, made before the model's
// initialization: window size not fixed, set-up mode on.
void BeginGraphSetup();

}  // namespace tarven
