#pragma once
// The graphics dialog on Qt Widgets (TGraphicsDialog): a tool window with
// the dialog's controls at their places. Its widgets only call the
// GraphicsDialogEvents they were given; setting a control from the program
// raises no event.
//
// The scripted user drives it through `perform`, which acts on the real
// widgets: selects list entries, clicks buttons, types into cells and edits.
//
// Wiring in the Qt platform: own one QtGraphicsDialog (made once the
// QApplication exists), return it from Platform::graphicsDialogView(), and
// pass each scripted `dialog` answer to `perform` (the platform's graphics
// dialog driver). `perform` throws ScriptError for a line that does not
// parse or acts on a disabled control; call it outside Qt's frames.

#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/GraphicsDialogView.h"
#include "platform/UserScript.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace tarven {

class QtGraphicsDialog : public GraphicsDialogView {
 public:
  QtGraphicsDialog();
  ~QtGraphicsDialog() override;

  void perform(const Answer& answer, const UserScript& script);
  QWidget* window() const { return form_.get(); }

  // What a person did in the dialog since the last call, as `dialog` lines
  // (without the word dialog): what the scripted user would do for the same
  // events, in their order.
  std::vector<std::string> takePersonCommands();
  // Whether a person's actions are noted at all (somebody can act).
  bool notesPerson = false;
  bool personCommandsWaiting() const { return !personCommands_.empty(); }

  void setEvents(GraphicsDialogEvents events) override { events_ = std::move(events); }
  void show() override;
  void hide() override;
  bool visible() const override;

  void setButtonEnabled(DialogButton button, bool enabled) override;
  void setControlEnabled(DialogControl control, bool enabled) override;
  void setGridsEditable(bool editable) override;

  void setFileVariables(const std::vector<std::string>& items) override;
  std::vector<std::string> fileVariables() const override;
  std::vector<int> selectedFileVariables() const override;

  void setDependents(const std::vector<std::string>& items) override;
  std::vector<std::string> dependents() const override;
  int selectedDependent() const override;

  void setIndependentItems(const std::vector<std::string>& items) override;
  void setIndependentIndex(int index) override;
  int independentIndex() const override;

  void setDataLinesText(const std::string& text) override;

  void setEditText(int edit, const std::string& text) override;
  std::string editText(int edit) const override;

  void setCell(int grid, int col, int row, const std::string& text) override;
  std::string cell(int grid, int col, int row) const override;
  std::pair<int, int> currentCell(int grid) const override;

  void setSquareColour(int square, Colour colour) override;
  Colour squareColour(int square) const override;

  // The widgets by their names, for tests and the platform.
  QListWidget* ListBox1 = nullptr;
  QListWidget* ListBox2 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QLabel* Label1 = nullptr;
  std::array<QLineEdit*, 4> Edits{};                // Edit1..Edit3, from 1
  std::array<QPushButton*, 7> Buttons{};            // Button1..Button6, from 1
  std::array<QTableWidget*, 3> Grids{};             // StringGrid1, StringGrid2, from 1
  std::array<QFrame*, DialogSquares + 1> Shapes{};  // Shape1..Shape16, from 1

 private:
  void makeSquares();
  void connectButtons();
  // A grid of `rows` rows (its header included) at its place on the form.
  QTableWidget* makeGrid(int grid, int rows);
  // The item of a grid's cell; StringGrid1's row 0 is its header.
  QTableWidgetItem* cellItem(int grid, int col, int row) const;
  void fire(const std::function<void()>& f);
  void onFocusChanged(QWidget* old, QWidget* now);
  // Notes what a person did (nothing while the program or the scripted user
  // sets the controls).
  void note(const std::string& command);
  bool byPerson() const { return notesPerson && !programmatic_ && !performing_; }
  // A list entry as a `dialog` line names it.
  static std::string entryName(const std::vector<std::string>& items, int index, bool quoted);
  // The control `dialog focus` names for a widget of the dialog; empty for
  // none.
  // The control a script names.
  QWidget* control(DialogControlId id) const;
  std::string controlName(QWidget* w) const;

  std::unique_ptr<QWidget> form_;
  GraphicsDialogEvents events_;
  std::array<Colour, DialogSquares + 1> colours_{};
  bool programmatic_ = false;  // the program is setting a control: no events
  bool gridsEditable_ = false;
  bool performing_ = false;  // the scripted user acts
  std::vector<std::string> personCommands_;
  std::string lastCaption_;  // Edit1 as set or last noted
};

}  // namespace tarven
