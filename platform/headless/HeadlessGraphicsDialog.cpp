/*
 * Stands in for the graphics dialog with its controls held as plain values: the program fills and
 * reads them through the GraphicsDialogView setters and getters, and perform turns one parsed
 * `dialog ...` script command into what a person's action would do. Each action first moves the
 * focus, which raises the exit event of a grid or size edit being left, then changes the value and
 * raises the matching handler in events_. Handlers that were never set are skipped, and a disabled
 * button or control is refused with a ScriptError.
 */
#include "platform/headless/HeadlessGraphicsDialog.h"

#include "platform/UserScript.h"

namespace tarven {

namespace {

// The button's caption, used only in the disabled-button error; "?" covers a value outside the
// enum.
const char* buttonName(DialogButton b) {
  switch (b) {
    case DialogButton::Add: return "Add Selection";
    case DialogButton::Drop: return "Drop Selection";
    case DialogButton::Accept: return "Accept";
    case DialogButton::Apply: return "Apply";
    case DialogButton::Finish: return "Finish";
    case DialogButton::NewGraphic: return "New Graphic";
  }
  return "?";
}

}  // namespace

// Starts with every button enabled except Drop Selection; slot 0 of buttons_ and squares_ is
// unused because both are indexed from 1.
HeadlessGraphicsDialog::HeadlessGraphicsDialog() {
  buttons_.fill(true);
  buttons_[static_cast<int>(DialogButton::Drop)] = false;
  const Colour initial[] = {RGB(0, 255, 255),   RGB(0, 128, 0),     RGB(0, 0, 255),
                            RGB(255, 0, 0),     RGB(255, 0, 255),   RGB(255, 255, 0),
                            RGB(192, 192, 192), RGB(255, 255, 255), RGB(128, 128, 0),
                            RGB(0, 0, 128),     RGB(0, 255, 0),     RGB(0, 128, 128),
                            RGB(128, 0, 128),   RGB(128, 0, 0)};
  for (int s = 1; s <= 14; ++s) squares_[s] = initial[s - 1];
  squares_[15] = RGB(255, 255, 255);
  squares_[16] = RGB(0, 0, 0);
  // Grid 1 starts on column 0, row 1, and grid 2 on its only row.
  current_[1] = {0, 1};
  current_[2] = {0, 0};
}

void HeadlessGraphicsDialog::show() {
  visible_ = true;
  // Raised on every show, even when the dialog is already visible.
  if (events_.activated) events_.activated();
}

void HeadlessGraphicsDialog::hide() {
  visible_ = false;
  // Sets the focus directly rather than through focus(), so hiding raises no exit event.
  focus_ = Focus::None;
}

void HeadlessGraphicsDialog::setButtonEnabled(DialogButton button, bool enabled) {
  buttons_[static_cast<int>(button)] = enabled;
}

bool HeadlessGraphicsDialog::buttonEnabled(DialogButton button) const {
  return buttons_[static_cast<int>(button)];
}

void HeadlessGraphicsDialog::setControlEnabled(DialogControl control, bool enabled) {
  switch (control) {
    case DialogControl::Dependents: dependentsEnabled_ = enabled; break;
    case DialogControl::Independent: independentEnabled_ = enabled; break;
    case DialogControl::Caption: captionEnabled_ = enabled; break;
  }
}

bool HeadlessGraphicsDialog::controlEnabled(DialogControl control) const {
  switch (control) {
    case DialogControl::Dependents: return dependentsEnabled_;
    case DialogControl::Independent: return independentEnabled_;
    case DialogControl::Caption: return captionEnabled_;
  }
  return false;
}

void HeadlessGraphicsDialog::setFileVariables(const std::vector<std::string>& items) {
  fileVariables_ = items;
  // A new list clears all selections, so fileSelected_ always has one flag per item.
  fileSelected_.assign(items.size(), false);
}

std::vector<int> HeadlessGraphicsDialog::selectedFileVariables() const {
  std::vector<int> out;
  for (std::size_t i = 0; i < fileSelected_.size(); ++i)
    if (fileSelected_[i]) out.push_back(static_cast<int>(i));
  return out;
}

void HeadlessGraphicsDialog::setDependents(const std::vector<std::string>& items) {
  dependents_ = items;
  // A new list leaves no entry picked (-1).
  selectedDependent_ = -1;
}

void HeadlessGraphicsDialog::setIndependentItems(const std::vector<std::string>& items) {
  independentItems_ = items;
  independentIndex_ = -1;
}

// Grid 1 is [col][row], bounds-checked by at(); any other grid number means grid 2, which has one
// row. For example, (2, 1, 0) is grid2_[1], while (2, 1, 1) throws.
std::string& HeadlessGraphicsDialog::cellRef(int grid, int col, int row) {
  if (grid == 1) return grid1_.at(col).at(row);
  if (row != 0) throw std::out_of_range("StringGrid2 has one row");
  return grid2_.at(col);
}

void HeadlessGraphicsDialog::setCell(int grid, int col, int row, const std::string& text) {
  cellRef(grid, col, row) = text;
}

std::string HeadlessGraphicsDialog::cell(int grid, int col, int row) const {
  // Shares cellRef's bounds checks; the reference is only read and copied out.
  return const_cast<HeadlessGraphicsDialog*>(this)->cellRef(grid, col, row);
}

void HeadlessGraphicsDialog::focus(Focus to) {
  // Refocusing the focused control raises nothing. Exit handlers run after focus_ has changed, and
  // their numbers match edits_: 2 for Height, 3 for Width.
  if (to == focus_) return;
  const Focus from = focus_;
  focus_ = to;
  if (from == Focus::Grid && events_.gridExited) events_.gridExited(1);
  if (from == Focus::Range && events_.gridExited) events_.gridExited(2);
  if (from == Focus::Height && events_.editExited) events_.editExited(2);
  if (from == Focus::Width && events_.editExited) events_.editExited(3);
}

void HeadlessGraphicsDialog::click(DialogButton button, const std::string& where) {
  if (!buttons_[static_cast<int>(button)])
    throw ScriptError(where + ": the button " + buttonName(button) + " is disabled");
  // The focus moves first, so a grid or edit being left reports its exit before the clicked
  // handler runs.
  focus(Focus::Button);
  if (events_.clicked) events_.clicked(button);
}

void HeadlessGraphicsDialog::perform(const Answer& answer, const UserScript& script) {
  // `where` names the script line and prefixes every error below.
  const auto [c, where] = script.readDialogCommand(answer, visible_);
  auto entry = [&](const std::vector<std::string>& items, const std::string& name,
                   const char* list) {
    const int i = FindDialogEntry(items, name);
    if (i < 0) throw ScriptError(where + ": no entry \"" + name + "\" in " + list);
    return i;
  };
  using V = DialogCommand::Verb;
  switch (c.verb) {
    case V::Select: {
      focus(Focus::Files);
      // The command replaces the whole selection, so names it omits become unselected; an unknown
      // name throws before fileSelected_ is touched, which keeps the old selection.
      std::vector<bool> selected(fileVariables_.size(), false);
      for (const auto& name : c.names)
        selected[entry(fileVariables_, name, "Variables in File")] = true;
      fileSelected_ = selected;
      break;
    }
    case V::Add: click(DialogButton::Add, where); break;
    case V::Pick:
      if (!dependentsEnabled_)
        throw ScriptError(where + ": the list of dependent variables is disabled");
      focus(Focus::Dependents);
      // An unknown name throws after the focus has already moved to the list.
      selectedDependent_ = entry(dependents_, c.names[0], "Dependent Variables");
      break;
    case V::Drop: click(DialogButton::Drop, where); break;
    case V::Independent:
      if (!independentEnabled_)
        throw ScriptError(where + ": the independent variable's box is disabled");
      focus(Focus::Independent);
      independentIndex_ = entry(independentItems_, c.names[0], "the independent variable's box");
      // Raised even when the same entry is chosen again.
      if (events_.independentChanged) events_.independentChanged();
      break;
    case V::Accept: click(DialogButton::Accept, where); break;
    case V::Apply: click(DialogButton::Apply, where); break;
    case V::New: click(DialogButton::NewGraphic, where); break;
    case V::Finish: click(DialogButton::Finish, where); break;
    case V::Cell:
    case V::Range:
    case V::Type:
    case V::TypeRange: {
      const int grid = c.grid(), row = c.gridRow();
      // Before Accept a cell takes Enter, as on the real windows, but no
      // typing.
      if (!gridsEditable_ && !c.entersOnly(cellRef(grid, c.column, row)))
        throw ScriptError(where + ": the grids cannot be typed into before Accept");
      // The focus moves before current_ and the text change, so leaving the other grid is reported
      // first.
      focus(grid == 1 ? Focus::Grid : Focus::Range);
      current_[grid] = {c.column, row};
      // A cell's text changes only when what is typed differs from what it
      // holds: Enter in a cell not typed into (written with the text it
      // holds) changes nothing, so no cell is left waiting to be checked.
      std::string& text = cellRef(grid, c.column, row);
      // Before Accept the check above lets only Enter through: the key is sent and the text is
      // left alone.
      if (!gridsEditable_) {
        if (events_.gridKeyPressed) events_.gridKeyPressed(grid, EnterKey);
        break;
      }
      if (text != c.text) {
        text = c.text;
        if (events_.gridTextChanged) events_.gridTextChanged(grid, c.column, row);
      }
      // Enter comes after the text change, so its handler sees the new text.
      if (c.endsWithEnter() && events_.gridKeyPressed) events_.gridKeyPressed(grid, EnterKey);
      break;
    }
    case V::Focus: focus(c.control); break;
    case V::Caption:
      if (!captionEnabled_) throw ScriptError(where + ": the caption edit is disabled");
      focus(Focus::Caption);
      edits_[1] = c.text;
      break;
    case V::Height:
    case V::Width:
      // Height writes edit 2 and Width edit 3; entering and then leaving raises editExited with
      // that same number.
      focus(c.verb == V::Height ? Focus::Height : Focus::Width);
      edits_[c.verb == V::Height ? 2 : 3] = c.text;
      focus(Focus::None);  // typed and left
      break;
    case V::Color:
      // Only the release is reported; squares_ changes only when the program calls
      // setSquareColour.
      if (events_.squareReleased) events_.squareReleased(c.square);
      break;
  }
}

}  // namespace tarven
