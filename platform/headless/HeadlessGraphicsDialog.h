#pragma once
// The graphics dialog without a display: its controls are plain values, and
// the scripted user's `dialog ...` lines act on them as a person would (a
// click on a disabled control is refused as a script error).

#include <array>
#include <string>
#include <vector>

#include "platform/GraphicsDialogView.h"
#include "platform/UserScript.h"

namespace tarven {

class HeadlessGraphicsDialog : public GraphicsDialogView {
 public:
  HeadlessGraphicsDialog();

  // Applies one `dialog ...` answer of the scripted user. Throws ScriptError
  // naming the script line when the command does not parse or cannot be done
  // now.
  void perform(const Answer& answer, const UserScript& script);

  void setEvents(GraphicsDialogEvents events) override { events_ = std::move(events); }
  void show() override;
  void hide() override;
  bool visible() const override { return visible_; }

  void setButtonEnabled(DialogButton button, bool enabled) override;
  void setControlEnabled(DialogControl control, bool enabled) override;
  void setGridsEditable(bool editable) override { gridsEditable_ = editable; }

  void setFileVariables(const std::vector<std::string>& items) override;
  std::vector<std::string> fileVariables() const override { return fileVariables_; }
  std::vector<int> selectedFileVariables() const override;

  void setDependents(const std::vector<std::string>& items) override;
  std::vector<std::string> dependents() const override { return dependents_; }
  int selectedDependent() const override { return selectedDependent_; }

  void setIndependentItems(const std::vector<std::string>& items) override;
  void setIndependentIndex(int index) override { independentIndex_ = index; }
  int independentIndex() const override { return independentIndex_; }

  void setDataLinesText(const std::string& text) override { dataLines_ = text; }

  void setEditText(int edit, const std::string& text) override { edits_.at(edit) = text; }
  std::string editText(int edit) const override { return edits_.at(edit); }

  void setCell(int grid, int col, int row, const std::string& text) override;
  std::string cell(int grid, int col, int row) const override;
  std::pair<int, int> currentCell(int grid) const override { return current_.at(grid); }

  void setSquareColour(int square, Colour colour) override { squares_.at(square) = colour; }
  Colour squareColour(int square) const override { return squares_.at(square); }

  // What a test can look at besides the above.
  bool buttonEnabled(DialogButton button) const;
  bool controlEnabled(DialogControl control) const;
  bool gridsEditable() const { return gridsEditable_; }
  const std::string& dataLinesText() const { return dataLines_; }
  std::vector<std::string> independentItems() const { return independentItems_; }

 private:
  using Focus = DialogControlId;
  // Moves the input focus; leaving a grid or a window-size edit raises its
  // exit event.
  void focus(Focus to);
  void click(DialogButton button, const std::string& where);
  std::string& cellRef(int grid, int col, int row);

  GraphicsDialogEvents events_;
  bool visible_ = false;
  std::array<bool, 7> buttons_{};  // by DialogButton, from 1
  bool dependentsEnabled_ = true, independentEnabled_ = true, captionEnabled_ = true;
  bool gridsEditable_ = false;
  std::vector<std::string> fileVariables_;
  std::vector<bool> fileSelected_;
  std::vector<std::string> dependents_;
  int selectedDependent_ = -1;
  std::vector<std::string> independentItems_;
  int independentIndex_ = -1;
  std::string dataLines_ = "Number of data lines: ";
  std::array<std::string, 4> edits_{"", "Graphic ", "", ""};        // from 1
  std::array<std::array<std::string, DialogGridRows>, 3> grid1_{};  // [col][row]
  std::array<std::string, 2> grid2_{};
  std::array<std::pair<int, int>, 3> current_{};  // by grid, from 1: {col, row}
  std::array<Colour, DialogSquares + 1> squares_{};
  Focus focus_ = Focus::None;
};

}  // namespace tarven
