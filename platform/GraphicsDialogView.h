#pragma once
// The graphics dialog's window as its logic (graphics/GraphicsDialog.h) sees
// it: list boxes, the drop-down box, two string grids, edits, colour squares
// and buttons. Two implementations: a headless one that the scripted user
// drives (platform/headless/HeadlessGraphicsDialog.h) and the Qt one
// (platform/qt/QtGraphicsDialog.h).
//
// Setting a control's contents from the program never raises an event; only
// what the user does raises one. Events only call the logic's handlers,
// which leave flags and requests behind for the dialog's wait to act on.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/GraphicSurface.h"

namespace tarven {

// Button1 .. Button6.
enum class DialogButton { Add = 1, Drop, Accept, Apply, Finish, NewGraphic };
// Controls whose enabled state the logic sets besides the buttons.
enum class DialogControl {
  Dependents /* ListBox2 */,
  Independent /* ComboBox1 */,
  Caption /* Edit1 */
};

// Grids: 1 is StringGrid1 (columns 0 Minimum, 1 Maximum, 2 Line; row 0 the
// fixed header, rows 1..14 the dependent variables), 2 is StringGrid2
// (columns 0 Minimum, 1 Maximum; one row, 0). Edits: 1 caption, 2 window
// height, 3 window width. Squares: 1..14 beside the rows of grid 1, 15 the
// independent variable's colour, 16 the background.
constexpr int DialogGridRows = 15;
constexpr int DialogSquares = 16;
constexpr char EnterKey = 13;

struct GraphicsDialogEvents {
  std::function<void()> activated;                 // FormActivate
  std::function<void(DialogButton)> clicked;       // Button1..6 OnClick
  std::function<void()> independentChanged;        // ComboBox1 OnChange
  std::function<void(int square)> squareReleased;  // Shape OnMouseUp
  std::function<void(int edit)> editExited;        // Edit2/Edit3 OnExit
  std::function<void(int grid, char key)> gridKeyPressed;
  std::function<void(int grid, int col, int row)> gridTextChanged;  // OnSetEditText
  std::function<void(int grid)> gridExited;                         // OnExit
};

class GraphicsDialogView {
 public:
  virtual ~GraphicsDialogView() = default;

  virtual void setEvents(GraphicsDialogEvents events) = 0;
  // Shows the dialog (modeless) and activates it.
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool visible() const = 0;

  virtual void setButtonEnabled(DialogButton button, bool enabled) = 0;
  virtual void setControlEnabled(DialogControl control, bool enabled) = 0;
  // Cells of both grids can be typed into ("editing mode").
  virtual void setGridsEditable(bool editable) = 0;

  // ListBox1: the file's variables; several can be selected.
  virtual void setFileVariables(const std::vector<std::string>& items) = 0;
  virtual std::vector<std::string> fileVariables() const = 0;
  // Indexes (from 0, in list order) of the selected entries.
  virtual std::vector<int> selectedFileVariables() const = 0;

  // ListBox2: the dependent variables; one can be selected. Setting the
  // items leaves none selected.
  virtual void setDependents(const std::vector<std::string>& items) = 0;
  virtual std::vector<std::string> dependents() const = 0;
  virtual int selectedDependent() const = 0;  // -1: none

  // ComboBox1: the independent variable.
  virtual void setIndependentItems(const std::vector<std::string>& items) = 0;
  virtual void setIndependentIndex(int index) = 0;
  virtual int independentIndex() const = 0;  // -1: none

  // Label1.
  virtual void setDataLinesText(const std::string& text) = 0;

  virtual void setEditText(int edit, const std::string& text) = 0;
  virtual std::string editText(int edit) const = 0;

  virtual void setCell(int grid, int col, int row, const std::string& text) = 0;
  virtual std::string cell(int grid, int col, int row) const = 0;
  // The grid's current cell: {column, row}.
  virtual std::pair<int, int> currentCell(int grid) const = 0;

  virtual void setSquareColour(int square, Colour colour) = 0;
  virtual Colour squareColour(int square) const = 0;
};

// The controls that take the keyboard, as a script names them: the lists,
// the drop-down box, the two grids, the three edits, and any button. Both
// dialogs find their control by it and a person's focus is written by it,
// so the names live in this one table.
enum class DialogControlId {
  None,
  Files,        // ListBox1
  Dependents,   // ListBox2
  Independent,  // ComboBox1
  Grid,         // StringGrid1
  Range,        // StringGrid2
  Caption,      // Edit1
  Height,       // Edit2
  Width,        // Edit3
  Button,       // whichever button
};
struct DialogControlName {
  const char* name;
  DialogControlId id;
};
inline constexpr DialogControlName DialogControlNames[] = {{"files", DialogControlId::Files},
                                                           {"dependents",
                                                            DialogControlId::Dependents},
                                                           {"independent",
                                                            DialogControlId::Independent},
                                                           {"grid", DialogControlId::Grid},
                                                           {"range", DialogControlId::Range},
                                                           {"caption", DialogControlId::Caption},
                                                           {"height", DialogControlId::Height},
                                                           {"width", DialogControlId::Width},
                                                           {"button", DialogControlId::Button}};
// None for a name that is not in the table, "" for None.
DialogControlId DialogControlNamed(std::string_view name);
const char* DialogControlNameOf(DialogControlId id);

// What a user does to the dialog: one `dialog ...` line of a script, parsed
// (docs/scripted-user.md, "Graphics dialog"). Both frontends apply it to
// their controls.
struct DialogCommand {
  enum class Verb {
    Select,
    Add,
    Pick,
    Drop,
    Independent,
    Accept,
    Apply,
    New,
    Finish,
    Cell,
    Range,
    Caption,
    Height,
    Width,
    Color,
    Type,
    TypeRange,
    Focus
  };
  Verb verb = Verb::Add;
  // Select: entries; Pick, Independent: one
  std::vector<std::string> names;
  DialogControlId control = DialogControlId::None;  // Focus
  int row = 0;                                      // Cell, Type: 1..14
  int column = 0;                                   // Cell, Type: 0..2; Range, TypeRange: 0..1
  int square = 0;                                   // Color: 1..16
  std::string text;  // Cell, Range, Type, TypeRange, Caption, Height, Width

  // Cell, Range, Type, TypeRange: the grid typed into (1 the variables', 2
  // the range's), the row in it, and whether Enter ends the typing (a typed
  // cell is left without it and checked when the grid is left).
  int grid() const { return verb == Verb::Cell || verb == Verb::Type ? 1 : 2; }
  int gridRow() const { return grid() == 1 ? row : 0; }
  bool endsWithEnter() const { return verb == Verb::Cell || verb == Verb::Range; }
  // Enter in a cell that holds this text, nothing typed: what a grid takes
  // before Accept. A transcript's line keeps no trailing blanks, so a blank
  // cell is written as an empty one.
  bool entersOnly(const std::string& cellText) const {
    auto bare = [](std::string s) {
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return s;
    };
    return endsWithEnter() && bare(cellText) == bare(text);
  }
};

// The entry a script names: "#N" is the N-th entry; otherwise the first
// entry that reads NAME without its trailing blanks. -1 when none fits.
int FindDialogEntry(const std::vector<std::string>& items, const std::string& name);

}  // namespace tarven
