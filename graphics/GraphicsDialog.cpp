#include "graphics/GraphicsDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "base/TextFormat.h"
#include "graphics/Plotter.h"
#include "interaction/Dialogs.h"
#include "interaction/MessagePump.h"
#include "platform/Platform.h"

namespace tarven {

namespace {

constexpr int MinCol = 0, MaxCol = 1, LineCol = 2;

}  // namespace

std::string FormatGridNumber(double value) {
  if (value == 0) return "0";  // never "-0"
  return FormatGeneral(value, 12, true);
}

TGraphicsDialog& GraphicsDialogForm() {
  if (!GraphicsDialogInstance) GraphicsDialogInstance = std::make_unique<TGraphicsDialog>();
  return *GraphicsDialogInstance;
}

void GraphicsDialog() {
  GraphicsDialogView* view = platform().graphicsDialogView();
  if (!view) return;  // a platform without the dialog's window
  GraphicsDialogForm().Run(*view);
}

// --- handlers ------------------------------------------------------------------

void TGraphicsDialog::FormActivate() {
  if (!view_) return;
  view_->setCell(1, MinCol, 0, "Minimum");
  view_->setCell(1, MaxCol, 0, "Maximum");
  view_->setCell(1, LineCol, 0, "Line");
}

void TGraphicsDialog::VarDepSelected() { AddRequested = true; }
void TGraphicsDialog::SacarDepens() { DropRequested = true; }
void TGraphicsDialog::SiAcepta() { AcceptRequested = true; }
void TGraphicsDialog::Button4Click() { ApplyRequested = true; }
void TGraphicsDialog::Button5Click() { FinishRequested = true; }
void TGraphicsDialog::Button6Click() { NewGraphRequested = true; }

void TGraphicsDialog::ComboBox1Change() {
  if (!running_ || Selections.empty()) return;
  const int index = view_->independentIndex();
  if (index >= 0) current().IndepColumn = index + 1;
}

void TGraphicsDialog::CambiaColor(int square) {
  if (!running_) return;
  Work w;
  w.kind = Work::Kind::Colour;
  w.square = square;
  work_.push_back(w);
}

void TGraphicsDialog::RecogeTama(int edit) {
  if (!running_) return;
  // Anything but a positive whole number that fits the screen is ignored,
  // and the edit keeps what was typed.
  const auto v = ReadTypedInteger(view_->editText(edit));
  if (!v || *v <= 0) return;
  if (edit == 2 && *v <= platform().screenHeight())
    GraphWindowHeight = static_cast<std::uint16_t>(*v);
  if (edit == 3 && *v <= platform().screenWidth())
    GraphWindowWidth = static_cast<std::uint16_t>(*v);
}

void TGraphicsDialog::queueValidation(int grid, int col, int row) {
  Work w;
  w.kind = Work::Kind::Validate;
  w.grid = grid;
  w.col = col;
  w.row = row;
  w.text = view_->cell(grid, col, row);
  work_.push_back(w);
}

void TGraphicsDialog::StringGrid1KeyPress(char key) {
  if (!running_ || key != EnterKey) return;
  const auto [col, row] = view_->currentCell(1);
  queueValidation(1, col, row);
}

void TGraphicsDialog::StringGrid1SetEditText(int col, int row) {
  if (!running_) return;
  if (PendingCell1.set && (PendingCell1.col != col || PendingCell1.row != row))
    queueValidation(1, PendingCell1.col, PendingCell1.row);
  PendingCell1 = {true, col, row};
}

void TGraphicsDialog::StringGrid1Exit() {
  if (!running_ || !PendingCell1.set) return;
  queueValidation(1, PendingCell1.col, PendingCell1.row);
  PendingCell1 = {};
}

void TGraphicsDialog::StringGrid2KeyPress(char key) {
  if (!running_ || key != EnterKey) return;
  queueValidation(2, view_->currentCell(2).first, 0);
}

void TGraphicsDialog::StringGrid2SetEditText(int col, int) {
  if (!running_) return;
  if (PendingCell2.set && PendingCell2.col != col) queueValidation(2, PendingCell2.col, 0);
  PendingCell2 = {true, col, 0};
}

void TGraphicsDialog::StringGrid2Exit() {
  if (!running_ || !PendingCell2.set) return;
  queueValidation(2, PendingCell2.col, 0);
  PendingCell2 = {};
}

// --- work the handlers leave ------------------------------------------------------

void TGraphicsDialog::waitRound() {
  WaitRound(WaitKind::GraphicsDialog);
  doWork();
}

void TGraphicsDialog::doWork() {
  // An error box or the colour dialog processes messages, so handlers may
  // add work while earlier work is done.
  while (!work_.empty()) {
    Work w = std::move(work_.front());
    work_.pop_front();
    if (w.kind == Work::Kind::Validate) validate(w);
    else chooseColour(w.square);
  }
}

bool TGraphicsDialog::rowHasVariable(int row) const {
  return graph_ && row >= 1 && row <= acceptedCount_;
}

void TGraphicsDialog::validate(const Work& w) {
  if (Selections.empty()) return;
  GraphSelection& s = current();
  if (w.grid == 1 && !rowHasVariable(w.row)) {
    // No variable behind this row: nothing to change; the cell is blank again.
    view_->setCell(1, w.col, w.row, " ");
    return;
  }
  // Grid 1 row r holds dependent variable r (graph variable r + 1); grid 2
  // holds the independent variable (graph variable 1).
  const int column = w.grid == 1 ? s.DepColumn[w.row] : s.IndepColumn;
  const int var = w.grid == 1 ? w.row + 1 : 1;
  if (w.grid == 1 && w.col == LineCol) {
    const auto v = ReadTypedInteger(w.text);
    const char* error = !v                   ? "Invalid number"
                        : (*v < 1 || *v > 4) ? "Line with must be 1..4"
                                             : nullptr;
    if (error) {
      ShowError(error);
      // The cell shows the width the curve keeps.
      view_->setCell(1, LineCol, w.row, std::to_string(graph_->LineWidth[var]));
      return;
    }
    graph_->LineWidth[var] = static_cast<std::int32_t>(*v);
    view_->setCell(1, LineCol, w.row, std::to_string(*v));
    return;
  }
  const bool isMin = w.col == MinCol;
  double& bound = isMin ? s.ColMin[column] : s.ColMax[column];
  const auto v = ReadTypedReal(w.text);
  const char* error = nullptr;
  if (!v || !std::isfinite(*v)) error = "Invalid number";
  else if (isMin && *v > bound) error = "Minimum > current minimum";
  else if (!isMin && *v < bound) error = "Maximum < current maximum";
  if (error) {
    ShowError(error);
    view_->setCell(w.grid, w.col, w.row, FormatGridNumber(bound));
    return;
  }
  bound = *v;
  if (graph_) (isMin ? graph_->VarMin[var] : graph_->VarMax[var]) = *v;
  view_->setCell(w.grid, w.col, w.row, FormatGridNumber(*v));
}

void TGraphicsDialog::chooseColour(int square) {
  const int count = static_cast<int>(view_->dependents().size());
  const bool dependent = square >= 1 && square <= MaxDependents && square <= count;
  if (!dependent && square != 15 && square != 16) return;
  const auto colour = platform().dialogs().colorDialog(view_->squareColour(square));
  CheckTermination();
  if (!colour) return;
  view_->setSquareColour(square, *colour);
  if (!graph_) return;  // the squares 15 and 16 are read again at Apply
  if (dependent) graph_->VarColor[square + 1] = *colour;
  else if (square == 15) graph_->VarColor[1] = *colour;
  else graph_->BackColor = *colour;
}

// --- the dialog ------------------------------------------------------------------

void TGraphicsDialog::Run(GraphicsDialogView& view) {
  view_ = &view;
  Selections.clear();
  work_.clear();
  graph_ = nullptr;
  acceptedCount_ = 0;
  PendingCell1 = PendingCell2 = {};
  AddRequested = DropRequested = AcceptRequested = ApplyRequested = FinishRequested =
      NewGraphRequested = false;
  setAsideTheGraphs();
  connectHandlers();
  running_ = true;
  try {
    view.show();
    FormActivate();
    if (buildGraphs() == Outcome::FinishAfterApply) plotRemainingRows();
    end();
  } catch (...) {
    abandon();
    throw;
  }
}

void TGraphicsDialog::setAsideTheGraphs() {
  // The dialog's graphs get windows of a fixed size; the graphs in existence
  // are shown a last time and closed. Both come back when the dialog ends.
  savedGraphCount_ = GraphCount;
  savedFixedSize_ = FixedGraphSize;
  savedHeight_ = GraphWindowHeight;
  savedWidth_ = GraphWindowWidth;
  FixedGraphSize = true;
  GraphWindowHeight = GraphWindowWidth = 400;
  if (GraphCount != 0) CloseGraphics();
}

void TGraphicsDialog::restoreTheGraphSettings() {
  GraphCount = savedGraphCount_;
  FixedGraphSize = savedFixedSize_;
  GraphWindowHeight = savedHeight_;
  GraphWindowWidth = savedWidth_;
}

void TGraphicsDialog::connectHandlers() {
  GraphicsDialogEvents events;
  events.activated = [this] { FormActivate(); };
  events.clicked = [this](DialogButton b) {
    switch (b) {
      case DialogButton::Add: VarDepSelected(); break;
      case DialogButton::Drop: SacarDepens(); break;
      case DialogButton::Accept: SiAcepta(); break;
      case DialogButton::Apply: Button4Click(); break;
      case DialogButton::Finish: Button5Click(); break;
      case DialogButton::NewGraphic: Button6Click(); break;
    }
  };
  events.independentChanged = [this] { ComboBox1Change(); };
  events.squareReleased = [this](int square) { CambiaColor(square); };
  events.editExited = [this](int edit) { RecogeTama(edit); };
  events.gridKeyPressed = [this](int grid, char key) {
    grid == 1 ? StringGrid1KeyPress(key) : StringGrid2KeyPress(key);
  };
  events.gridTextChanged = [this](int grid, int col, int row) {
    grid == 1 ? StringGrid1SetEditText(col, row) : StringGrid2SetEditText(col, row);
  };
  events.gridExited = [this](int grid) { grid == 1 ? StringGrid1Exit() : StringGrid2Exit(); };
  view_->setEvents(std::move(events));
}

bool TGraphicsDialog::openFile() {
  for (;;) {
    const auto path = platform().dialogs().openFileDialog("Open");
    CheckTermination();
    if (!path) return false;
    if (reader_.Open(*path)) {
      path_ = *path;
      return true;
    }
    // A folder, a device or a FIFO is there but is no data file: the
    // bad-file box, not "File not found".
    if (reader_.Error().fault == DataFileFault::NotRegularFile) {
      ShowError(reader_.Error().Message());
      return false;
    }
    const MessageResult r =
        platform().dialogs().messageBox(MessageKind::Error, "File not found. (Abort or Retry) ",
                                        MessageButtons::CancelRetry);
    CheckTermination();
    if (r != MessageResult::Retry) return false;
  }
}

TGraphicsDialog::Outcome TGraphicsDialog::buildGraphs() {
  if (!readDataFile()) return Outcome::End;
  GraphCount = 0;
  Selections.clear();
  Selections.reserve(1000);
  // One graph a round, until Finish (or New Graphic after the hundredth).
  for (;;) {
    beginGraph();
    std::vector<std::string> deps;
    if (!chooseDependents(deps)) return Outcome::End;
    if (const Outcome o = makeGraphRecord(deps); o != Outcome::GoOn) return o;
    showTheRanges(deps);
    if (const Outcome o = awaitApply(); o != Outcome::GoOn) return o;
    if (const Outcome o = drawTheFirstRow(); o != Outcome::GoOn) return o;
    if (const Outcome o = awaitNewGraphic(); o != Outcome::GoOn) return o;
  }
}

bool TGraphicsDialog::readDataFile() {
  // The file, its names, ranges and rows. A bad file is refused with a
  // message naming what is wrong and where; the dialog then ends as Finish
  // would.
  if (!openFile()) return false;
  if (!reader_.Scan()) {
    ShowError(reader_.Error().Message());
    return false;
  }
  GraphicsDialogView& v = *view_;
  v.setButtonEnabled(DialogButton::NewGraphic, false);
  fileItems_.clear();
  for (int c = 1; c <= reader_.ColumnCount; ++c) fileItems_.push_back(reader_.Names[c] + "  ");
  v.setFileVariables(fileItems_);
  v.setIndependentItems(fileItems_);
  v.setIndependentIndex(0);
  v.setDataLinesText("Number of Data lines " + std::to_string(reader_.DataRows));
  return true;
}

bool TGraphicsDialog::chooseDependents(std::vector<std::string>& deps) {
  GraphicsDialogView& v = *view_;
  for (;;) {
    // Variables are added to the list...
    while (!AddRequested && !FinishRequested) waitRound();
    if (FinishRequested) return false;
    AddRequested = false;
    deps = v.dependents();
    for (int i : v.selectedFileVariables()) deps.push_back(fileItems_.at(i));
    v.setDependents(deps);
    if (deps.empty()) return false;
    // ...then dropped from it, until Accept takes it.
    v.setButtonEnabled(DialogButton::Drop, true);
    for (;;) {
      waitRound();
      if (FinishRequested) return false;
      if (DropRequested && v.selectedDependent() >= 0) {
        deps = v.dependents();
        deps.erase(deps.begin() + v.selectedDependent());
        v.setDependents(deps);
        DropRequested = false;
      }
      if (AcceptRequested) {
        AcceptRequested = false;
        deps = v.dependents();
        if (deps.size() > MaxDependents) {
          ShowError("More than 14 dependent variables");
        } else if (deps.empty()) {
          // Every entry was dropped: a graph needs a curve, so the user
          // chooses variables again.
          break;
        } else {
          return true;
        }
      }
    }
    v.setButtonEnabled(DialogButton::Drop, false);
    DropRequested = false;
  }
}

TGraphicsDialog::Outcome TGraphicsDialog::makeGraphRecord(const std::vector<std::string>& deps) {
  // The lists are fixed now; the grids, the caption and the colours can be
  // edited until Apply.
  GraphicsDialogView& v = *view_;
  v.setButtonEnabled(DialogButton::Apply, true);
  v.setControlEnabled(DialogControl::Dependents, false);
  v.setControlEnabled(DialogControl::Independent, false);
  v.setGridsEditable(true);
  GraphSetupMode = true;
  if (!NewGraph()) return tooManyGraphs();
  graph_ = Graphs[GraphCount].get();
  // Room for every row at once: nothing is copied as the rows come.
  graph_->ExpectedPoints = std::max<std::int32_t>(1, reader_.DataRows);
  acceptedCount_ = static_cast<int>(deps.size());
  v.setEditText(1, "Graphic " + std::to_string(GraphCount));
  v.setControlEnabled(DialogControl::Caption, true);
  if (!reader_.FirstRow()) {
    ShowError(reader_.Error().Message());
    return Outcome::End;
  }
  return Outcome::GoOn;
}

void TGraphicsDialog::showTheRanges(const std::vector<std::string>& deps) {
  // The dependent variables, in list order: each one's range from the file
  // in the grid, and its name, colour, range and first value in the record.
  GraphicsDialogView& v = *view_;
  GraphSelection& s = current();
  for (int r = 1; r <= acceptedCount_; ++r) {
    // The first file column of that name: of two equal names, the first wins.
    const int j = static_cast<int>(std::find(fileItems_.begin(), fileItems_.end(), deps[r - 1]) -
                                   fileItems_.begin() + 1);
    s.DepColumn[r] = j;
    v.setSquareColour(r, DependentColors[r]);
    v.setCell(1, MinCol, r, FormatGridNumber(s.ColMin[j]));
    v.setCell(1, MaxCol, r, FormatGridNumber(s.ColMax[j]));
    v.setCell(1, LineCol, r, "1");
    graph_->FieldWidth[r + 1] = 8;
    graph_->Decimals[r + 1] = 1;
    graph_->VarName[r + 1] = FirstChars(reader_.Names[j], 12);
    graph_->VarColor[r + 1] = DependentColors[r];
    graph_->Value[r + 1] = reader_.Row[j];
    graph_->VarMin[r + 1] = s.ColMin[j];
    graph_->VarMax[r + 1] = s.ColMax[j];
  }
  // The independent variable's range.
  v.setCell(2, MinCol, 0, FormatGridNumber(s.ColMin[s.IndepColumn]));
  v.setCell(2, MaxCol, 0, FormatGridNumber(s.ColMax[s.IndepColumn]));
  PendingCell1 = PendingCell2 = {};
  for (int k = 1; k <= MaxGraphVars; ++k) graph_->LineWidth[k] = 1;
}

TGraphicsDialog::Outcome TGraphicsDialog::awaitApply() {
  while (!ApplyRequested && !FinishRequested) waitRound();
  const GraphSelection& s = current();
  graph_->VarMin[1] = s.ColMin[s.IndepColumn];
  graph_->VarMax[1] = s.ColMax[s.IndepColumn];
  return FinishRequested ? Outcome::End : Outcome::GoOn;
}

TGraphicsDialog::Outcome TGraphicsDialog::drawTheFirstRow() {
  // The graph's window opens and shows the file's first row.
  GraphicsDialogView& v = *view_;
  const GraphSelection& s = current();
  TDatosGrafico& g = *graph_;
  g.Kind = 'X';
  g.NumVars = acceptedCount_ + 1;
  g.BackColor = v.squareColour(16);
  g.Caption = v.editText(1);
  g.FieldWidth[1] = 8;
  g.Decimals[1] = 1;
  g.VarName[1] = FirstChars(reader_.Names[s.IndepColumn], 12);
  g.VarColor[1] = v.squareColour(15);
  g.Value[1] = reader_.Row[s.IndepColumn];
  return plot(g, 1) ? Outcome::GoOn : Outcome::End;
}

TGraphicsDialog::Outcome TGraphicsDialog::awaitNewGraphic() {
  // The graph is drawn: another one, or Finish, which plots the other rows.
  view_->setButtonEnabled(DialogButton::NewGraphic, true);
  NewGraphRequested = false;
  while (!NewGraphRequested && !FinishRequested) waitRound();
  return FinishRequested ? Outcome::FinishAfterApply : Outcome::GoOn;
}

void TGraphicsDialog::beginGraph() {
  GraphicsDialogView& v = *view_;
  v.setButtonEnabled(DialogButton::NewGraphic, false);
  v.setButtonEnabled(DialogButton::Apply, false);
  v.setControlEnabled(DialogControl::Dependents, true);
  v.setControlEnabled(DialogControl::Independent, true);
  v.setControlEnabled(DialogControl::Caption, false);
  v.setEditText(2, std::to_string(GraphWindowHeight));
  v.setEditText(3, std::to_string(GraphWindowWidth));
  AddRequested = DropRequested = AcceptRequested = ApplyRequested = FinishRequested =
      NewGraphRequested = false;
  v.setDependents({});
  blankGrids();
  PendingCell1 = PendingCell2 = {};
  graph_ = nullptr;
  acceptedCount_ = 0;
  Selections.emplace_back();
  v.setIndependentIndex(0);
  v.setButtonEnabled(DialogButton::Drop, false);
  GraphSelection& s = current();
  for (int c = 1; c <= reader_.ColumnCount; ++c) {
    s.ColMax[c] = reader_.FileMax[c];
    s.ColMin[c] = reader_.FileMin[c];
  }
}

TGraphicsDialog::Outcome TGraphicsDialog::tooManyGraphs() {
  // NewGraph said "Too many graphics". The hundred graphs built stay as they
  // are: the dialog returns to the state after the last one was drawn, with
  // nothing left to do but Finish, which plots the rows into all of them.
  GraphicsDialogView& v = *view_;
  Selections.pop_back();
  graph_ = nullptr;
  acceptedCount_ = 0;
  v.setButtonEnabled(DialogButton::Apply, false);
  v.setButtonEnabled(DialogButton::Drop, false);
  v.setButtonEnabled(DialogButton::NewGraphic, false);
  v.setDependents({});
  blankGrids();
  PendingCell1 = PendingCell2 = {};
  FinishRequested = false;
  while (!FinishRequested) waitRound();
  return Outcome::FinishAfterApply;
}

void TGraphicsDialog::plotRemainingRows() {
  // Finish after Apply: the dialog goes, and every graph built gets the
  // file's other rows, row by row.
  view_->hide();
  for (std::int32_t row = 2; row <= reader_.DataRows; ++row) {
    if (!reader_.NextRow()) {
      ShowError(reader_.Error().Message());
      return;
    }
    for (int g = 1; g <= GraphCount; ++g) {
      TDatosGrafico* graph = Graphs[g].get();
      if (!graph) continue;
      const GraphSelection& s = Selections[g - 1];
      graph->Value[1] = reader_.Row[s.IndepColumn];
      for (int k = 1; k <= graph->NumVars - 1; ++k)
        graph->Value[k + 1] = reader_.Row[s.DepColumn[k]];
      if (!plot(*graph, row)) return;
    }
  }
}

bool TGraphicsDialog::plot(TDatosGrafico& graph, std::int32_t row) {
  try {
    PlotGraph(graph);
    return true;
  } catch (const std::bad_alloc&) {
    // The graphs keep what they have; the program goes on without the rest.
    ShowOutOfMemory("Out of memory at data row " + std::to_string(row) + " of the data file \"" +
                    path_ + "\": the graphs show the rows before it");
    return false;
  }
}

void TGraphicsDialog::blankGrids() {
  for (int row = 1; row < DialogGridRows; ++row)
    for (int col = 0; col <= LineCol; ++col) view_->setCell(1, col, row, " ");
  view_->setCell(2, MinCol, 0, " ");
  view_->setCell(2, MaxCol, 0, " ");
}

void TGraphicsDialog::end() {
  // The graphs are shown a last time and closed, the settings of the graphs
  // set aside come back, and the dialog is emptied for the next time.
  reader_.Close();
  graph_ = nullptr;
  if (GraphCount != 0) CloseGraphics();
  restoreTheGraphSettings();
  Selections.clear();
  Selections.shrink_to_fit();
  view_->setFileVariables({});
  view_->setDependents({});
  view_->setIndependentItems({});
  blankGrids();
  view_->hide();
  work_.clear();
  running_ = false;
}

void TGraphicsDialog::abandon() {
  // The program is ending (or the script did not fit): no more waits for the
  // user, only what needs none.
  reader_.Close();
  graph_ = nullptr;
  restoreTheGraphSettings();
  Selections.clear();
  work_.clear();
  running_ = false;
  if (view_) view_->hide();
}

}  // namespace tarven
