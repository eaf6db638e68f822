// The graphics dialog's window on real Qt widgets (offscreen platform),
// in-process: its grid as laid out, and typing into a cell as a person does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/qt/QtGraphicsDialog.h"
#include "support/OffscreenApplication.h"

using namespace tarven;

namespace {

class QtGraphicsDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::EnsureOffscreenApplication("qt-graphics-dialog-test"); }
  void SetUp() override {
    GraphicsDialogEvents e;
    e.gridKeyPressed = [this](int grid, char key) {
      const auto [col, row] = dialog_.currentCell(grid);
      events_.push_back("key " + std::to_string(key) + " at " + std::to_string(col) + "," +
                        std::to_string(row) + ": " + dialog_.cell(grid, col, row));
    };
    e.gridTextChanged = [this](int grid, int col, int row) {
      events_.push_back("changed " + std::to_string(col) + "," + std::to_string(row) + ": " +
                        dialog_.cell(grid, col, row));
    };
    dialog_.setEvents(e);
    dialog_.show();
    dialog_.setCell(1, 0, 0, "Minimum");
    dialog_.setCell(1, 1, 0, "Maximum");
    dialog_.setCell(1, 2, 0, "Line");
  }
  // The grid row's place on the form: its first and last pixel row.
  std::pair<int, int> RowSpan(int row) const {
    QTableWidget* g = dialog_.Grids[1];
    const QRect r = g->visualItemRect(g->item(row - 1, 0));
    const QPoint top = g->viewport()->mapTo(dialog_.window(), r.topLeft());
    return {top.y(), top.y() + r.height() - 1};
  }
  // Types `text` into the cell as a person does: the cell clicked twice to
  // open its editor, the keys, Enter.
  void Type(int grid, int col, int row, const QString& text) {
    QTableWidget* g = dialog_.Grids[grid];
    QTableWidgetItem* item = g->item(grid == 1 ? row - 1 : row, col);
    const QPoint at = g->visualItemRect(item).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->indexFromItem(item)));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
  }

  QtGraphicsDialog dialog_;
  std::vector<std::string> events_;
};

TEST_F(QtGraphicsDialogTest, FourteenRowsOfSixteenPixelsEachBesideItsColourSquare) {
  QTableWidget* g = dialog_.Grids[1];
  EXPECT_EQ(g->geometry(), QRect(336, 8, 177, 257));
  EXPECT_EQ(g->rowCount(), 14);
  // The fixed header row is in view, above the rows, and nothing scrolls.
  EXPECT_TRUE(g->horizontalHeader()->isVisible());
  EXPECT_EQ(g->horizontalHeaderItem(0)->text(), "Minimum");
  EXPECT_EQ(g->verticalScrollBar()->maximum(), 0);
  g->setCurrentCell(13, 2);
  g->scrollToItem(g->item(13, 2));
  EXPECT_EQ(g->verticalScrollBar()->value(), 0);
  for (int row = 1; row <= 14; ++row) {
    const auto [top, bottom] = RowSpan(row);
    // 16 pixels and a grid line, below the frame and the header.
    EXPECT_EQ(top, 8 + 1 + 17 + 17 * (row - 1)) << row;
    EXPECT_EQ(bottom - top + 1, 16) << row;
    EXPECT_LE(bottom, 8 + 257 - 1) << row;  // within the grid
    const QRect square = dialog_.Shapes[row]->geometry();
    const int middle = square.top() + square.height() / 2;
    EXPECT_GE(middle, top) << row;
    EXPECT_LE(middle, bottom) << row;
  }
  // The labels stay clear of the colour squares.
  const QRect label = dialog_.window()->findChild<QLabel*>("Label6")->geometry();
  EXPECT_LT(label.right(), dialog_.Shapes[16]->geometry().left());
  EXPECT_EQ(label.top(), 320);
}

// Every named control's place, every label's text and control, and the
// order the keyboard goes through the controls: the form as people and the
// desktop suite's clicks know it.
TEST_F(QtGraphicsDialogTest, TheFormKeepsItsPlacesAndKeyboardOrder) {
  QWidget* form = dialog_.window();
  std::string places;
  for (QWidget* w : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->objectName().isEmpty()) continue;
    const QRect r = w->geometry();
    places += w->objectName().toStdString();
    if (auto* l = qobject_cast<QLabel*>(w)) {
      // A label's size is its text's in the font; Label6 is placed by it.
      if (l->objectName() != "Label6")
        places += " " + std::to_string(r.x()) + "," + std::to_string(r.y());
      places += " \"" + l->text().toStdString() + "\"";
      if (l->buddy()) places += " for " + l->buddy()->objectName().toStdString();
    } else {
      places += " " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
                std::to_string(r.width()) + "x" + std::to_string(r.height());
    }
    places += "\n";
  }
  std::string order;
  QWidget* w = form;
  for (int i = 0; i < 200; ++i) {
    w = w->nextInFocusChain();
    if (w == form) break;
    if (w->focusPolicy() & Qt::TabFocus && !w->objectName().isEmpty())
      order += w->objectName().toStdString() + " ";
  }
  EXPECT_EQ(places,
            "ListBox1 0,24 145x401\n"
            "Label3 16,0 \"&Variables in File\" for ListBox1\n"
            "Button1 152,48 25x25\n"
            "Button2 152,80 25x25\n"
            "ListBox2 184,24 145x241\n"
            "Label4 208,0 \"&Dependent Variables\" for ListBox2\n"
            "ComboBox1 184,288 145x24\n"
            "Label2 184,272 \"&Select Independent variable\" for ComboBox1\n"
            "Label1 184,320 \"Number of data lines: \"\n"
            "Edit1 184,360 353x24\n"
            "Label7 184,344 \"Graphic &Caption \" for Edit1\n"
            "Button3 184,400 145x25\n"
            "Button6 184,456 145x73\n"
            "StringGrid1 336,8 177x257\n"
            "Label5 520,8 \"Color\"\n"
            "StringGrid2 336,288 177x21\n"
            "Label6 \"Backgroud color\"\n"
            "Shape1 520,26 17x14\n"
            "Shape2 520,43 17x14\n"
            "Shape3 520,60 17x14\n"
            "Shape4 520,78 17x14\n"
            "Shape5 520,95 17x14\n"
            "Shape6 520,112 17x14\n"
            "Shape7 520,129 17x14\n"
            "Shape8 520,147 17x14\n"
            "Shape9 520,164 17x14\n"
            "Shape10 520,181 17x14\n"
            "Shape11 520,198 17x14\n"
            "Shape12 520,215 17x14\n"
            "Shape13 520,232 17x14\n"
            "Shape14 520,250 17x14\n"
            "Shape15 520,291 17x14\n"
            "Shape16 520,322 17x12\n"
            "Button4 336,400 201x25\n"
            "Button5 336,456 201x73\n"
            "Edit2 0,456 145x21\n"
            "Label9 0,440 \"Window &height\" for Edit2\n"
            "Edit3 0,504 145x21\n"
            "Label8 0,488 \"Window &width\" for Edit3\n");
  EXPECT_EQ(order,
            "ListBox1 Button1 Button2 ListBox2 ComboBox1 Edit1 Button3 Button6 StringGrid1 "
            "StringGrid2 Shape1 Shape2 Shape3 Shape4 Shape5 Shape6 Shape7 Shape8 Shape9 Shape10 "
            "Shape11 Shape12 Shape13 Shape14 Shape15 Shape16 Button4 Button5 Edit2 Edit3 ");
}

TEST_F(QtGraphicsDialogTest, OneEnterInACellReportsTheTextTyped) {
  dialog_.setGridsEditable(true);
  dialog_.setCell(1, 2, 1, "1");
  Type(1, 2, 1, "5");
  // The changed text first, then the Enter that validates it.
  EXPECT_EQ(events_, (std::vector<std::string>{"changed 2,1: 5", "key 13 at 2,1: 5"}));
  // Enter again, on the cell not being edited: the same cell, unchanged.
  events_.clear();
  QTest::keyClick(dialog_.Grids[1], Qt::Key_Return);
  EXPECT_EQ(events_, (std::vector<std::string>{"key 13 at 2,1: 5"}));
  // The independent variable's grid, one row and no header.
  events_.clear();
  Type(2, 1, 0, "1e3");
  EXPECT_EQ(events_, (std::vector<std::string>{"changed 1,0: 1e3", "key 13 at 1,0: 1e3"}));
}

}  // namespace
