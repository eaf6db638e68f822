#pragma once
// The graphics dialog: draws graphs of variables recorded in a data file.
// For each graph the user picks an independent variable and up to 14
// dependent ones, may widen their ranges and choose line widths, colours, a
// caption and the window size; the dialog builds a graph record, plots the
// file's first row into it, and on Finish plots the remaining rows into all
// graphs built, then shows and closes them.
//
// The window's controls are behind GraphicsDialogView. Its handlers only
// leave flags and requests; `GraphicsDialog` acts on them between rounds of
// message processing, outside every window handler, so that the error boxes
// and the colour dialog they lead to never run inside one.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/StateRegistry.h"
#include "graphics/DataFileReader.h"
#include "graphics/GraphRecord.h"
#include "platform/GraphicsDialogView.h"

namespace tarven {

constexpr int MaxDependents = MaxGraphVars - 1;  // 14

// Default colours of dependent variables 1..14 (element 0 unused); squares
// 1..14 start with them and return to them at every Accept.
constexpr std::array<Colour, MaxDependents + 1> DependentColors = {
    0,
    RGB(0, 255, 255),    // aqua
    RGB(0, 128, 0),      // green
    RGB(0, 0, 255),      // blue
    RGB(255, 0, 0),      // red
    RGB(255, 0, 255),    // fuchsia
    RGB(255, 255, 0),    // yellow
    RGB(192, 192, 192),  // silver
    RGB(255, 255, 255),  // white
    RGB(128, 128, 0),    // olive
    RGB(0, 0, 128),      // navy
    RGB(0, 255, 0),      // lime
    RGB(0, 128, 128),    // teal
    RGB(128, 0, 128),    // purple
    RGB(128, 0, 0),      // maroon
};

// The choices for one graph; Selections entry g belongs to Graphs[g].
struct GraphSelection {
  std::int32_t IndepColumn = 1;
  // Range offered per file column: the file's at first, only ever widened.
  DataFileReader::PerColumn<double> ColMax{}, ColMin{};
  std::array<std::int32_t, MaxDependents + 1> DepColumn{};  // from 1
};

// A grid cell typed into and not yet validated.
struct PendingCell {
  bool set = false;
  int col = 0, row = 0;
};

class TGraphicsDialog {
 public:
  // Runs the dialog from the choice of the file to the closing of its graphs.
  void Run(GraphicsDialogView& view);

  // --- handlers -------------------------------------------------------------
  void FormActivate();
  void VarDepSelected();  // Add
  void SacarDepens();     // Drop
  void SiAcepta();        // Accept
  void Button4Click();    // Apply
  void Button5Click();    // Finish
  void Button6Click();    // New Graphic
  void ComboBox1Change();
  void CambiaColor(int square);
  void RecogeTama(int edit);
  void StringGrid1KeyPress(char key);
  void StringGrid1SetEditText(int col, int row);
  void StringGrid1Exit();
  void StringGrid2KeyPress(char key);
  void StringGrid2SetEditText(int col, int row);
  void StringGrid2Exit();

  // --- state while the dialog runs ------------------------------------------
  std::vector<GraphSelection> Selections;
  bool AddRequested = false, DropRequested = false, AcceptRequested = false, ApplyRequested = false,
       FinishRequested = false, NewGraphRequested = false;
  PendingCell PendingCell1, PendingCell2;

 private:
  // How a step of the dialog ends: the dialog goes on to its next step, ends
  // (Finish before Apply, a bad file, a refused graph), or ends after
  // plotting every row into the graphs built (Finish after Apply).
  enum class Outcome { GoOn, End, FinishAfterApply };
  // Work that handlers leave for the dialog's wait: a cell to validate (with
  // the text it held when the user left it) or a colour square clicked.
  struct Work {
    enum class Kind { Validate, Colour } kind = Kind::Validate;
    int grid = 0, col = 0, row = 0;
    std::string text;
    int square = 0;
  };

  // The steps of a run of the dialog, in their order.
  void setAsideTheGraphs();
  void connectHandlers();
  Outcome buildGraphs();
  bool readDataFile();
  bool openFile();
  // Then for each graph:
  void beginGraph();
  bool chooseDependents(std::vector<std::string>& deps);
  Outcome makeGraphRecord(const std::vector<std::string>& deps);
  Outcome tooManyGraphs();
  void showTheRanges(const std::vector<std::string>& deps);
  Outcome awaitApply();
  Outcome drawTheFirstRow();
  Outcome awaitNewGraphic();
  // And once every graph is built:
  void plotRemainingRows();
  // PlotGraph of one data row; false, after an error box naming the file
  // and the row, when memory ran out.
  bool plot(TDatosGrafico& graph, std::int32_t row);
  void end();
  void abandon();
  void restoreTheGraphSettings();

  // One round of the dialog's wait, then the work its handlers left.
  void waitRound();
  void doWork();
  void queueValidation(int grid, int col, int row);
  void validate(const Work& w);
  void chooseColour(int square);
  bool rowHasVariable(int row) const;
  GraphSelection& current() { return Selections.back(); }
  void blankGrids();

  GraphicsDialogView* view_ = nullptr;
  bool running_ = false;
  DataFileReader reader_;
  std::string path_;  // the data file as the user chose it
  // The record the last Accept added, until New Graphic; null otherwise.
  TDatosGrafico* graph_ = nullptr;
  int acceptedCount_ = 0;  // dependent variables of graph_
  std::deque<Work> work_;
  std::vector<std::string> fileItems_;  // ListBox1's entries
  std::uint16_t savedGraphCount_ = 0, savedWidth_ = 0, savedHeight_ = 0;
  bool savedFixedSize_ = false;
};

// The one dialog of the program, made at its first use; the reset of
// everything drops it.
inline std::unique_ptr<TGraphicsDialog> GraphicsDialogInstance;
inline const StateRegistration GraphicsDialogReset{StateLevel::ReportsAndGraphics,
                                                   "TGraphicsDialog",
                                                   [] { GraphicsDialogInstance = nullptr; }};
TGraphicsDialog& GraphicsDialogForm();

// Runs the graphics dialog on the platform's dialog window ("&Graphic").
void GraphicsDialog();

// A number as the grids show it: at most 12 significant digits, fixed-point
// without trailing zeros, or exponent form for very large or small values.
std::string FormatGridNumber(double value);

}  // namespace tarven
