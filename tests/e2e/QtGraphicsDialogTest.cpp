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

using namespace tarven;

namespace {

class QtGraphicsDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!QApplication::instance()) {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      static int argc = 1;
      static char name[] = "qt-graphics-dialog-test";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);
    }
  }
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
