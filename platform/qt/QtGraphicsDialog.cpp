#include "platform/qt/QtGraphicsDialog.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>
#include <functional>

#include "platform/UserScript.h"
#include "platform/qt/QtFrames.h"
#include "platform/qt/QtInput.h"

namespace tarven {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QFont formFont() {
  QFont f("MS Sans Serif", 8);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

// The lists, the drop-down box, the grids and the caption edit: Arial, 13 px.
QFont listFont() {
  QFont f("Arial");
  f.setPixelSize(13);
  return f;
}

bool isEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// A colour square: reports the mouse button released over it. It takes the
// keyboard too (Tab reaches it), and Space or Enter on it is the release.
class Square : public QFrame {
 public:
  using QFrame::QFrame;
  std::function<void()> onRelease;

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    QFrame::mouseReleaseEvent(e);
    if (onRelease) onRelease();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Space || isEnter(e)) {
      e->accept();
      if (onRelease) onRelease();
      return;
    }
    QFrame::keyPressEvent(e);
  }
  // The focus shows as a thick frame, since the square's colour is all it has.
  void focusInEvent(QFocusEvent* e) override {
    QFrame::focusInEvent(e);
    setStyleSheet(styleSheet().replace("1px solid", "3px dotted"));
  }
  void focusOutEvent(QFocusEvent* e) override {
    QFrame::focusOutEvent(e);
    setStyleSheet(styleSheet().replace("3px dotted", "1px solid"));
  }
};

// Screen readers see a colour square as a button named by what it colours.
QAccessibleInterface* squareAccessible(const QString& className, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  if (className != "QFrame" || !w || !w->objectName().startsWith("Shape")) return nullptr;
  return new QAccessibleWidget(w, QAccessible::Button, w->accessibleName());
}

// A list that turns Enter (the file variables: Add Selection) or Delete
// (the dependents: Drop Selection) into a click on the button beside it.
class KeyList : public QListWidget {
 public:
  KeyList(QWidget* parent, std::function<bool(QKeyEvent*)> key)
      : QListWidget(parent), key_(std::move(key)) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (key_ && key_(e)) {
      e->accept();
      return;
    }
    QListWidget::keyPressEvent(e);
  }

 private:
  std::function<bool(QKeyEvent*)> key_;
};

// A grid's cell, named for a screen reader by its column and row and read
// with the text it holds.
class NamedCell : public QTableWidgetItem {
 public:
  NamedCell(QString where) : QTableWidgetItem(" "), where_(std::move(where)) {}
  QVariant data(int role) const override {
    if (role == Qt::AccessibleTextRole) {
      const QString text = QTableWidgetItem::data(Qt::DisplayRole).toString().trimmed();
      return text.isEmpty() ? where_ : where_ + ": " + text;
    }
    return QTableWidgetItem::data(role);
  }

 private:
  QString where_;
};

// A one-line edit that reports the focus leaving it for another control of
// its window (not the window losing the focus to another window).
class ExitEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  std::function<void()> onExit;

 protected:
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason && onExit)
      onExit();
  }
};

// A string grid: Enter on a cell, edited or not, is reported as a key press.
class Grid : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  std::function<void()> onEnter;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (isEnter(e) && state() != QAbstractItemView::EditingState) {
      if (onEnter) onEnter();
      return;
    }
    QTableWidget::keyPressEvent(e);
  }
};

// The cells of the grids. Enter in a cell's editor commits the text at once
// (which reports the changed cell) and is then reported as the grid's key
// press, so that one Enter validates what was typed: Qt's own delegate
// commits on Enter only at the next round of message processing, after the
// key press, and the cell would be validated with the text it held before.
//
// A number wider than its cell is drawn narrowed to fit, so that every digit
// shows; the cell's tooltip holds it too.
class CellDelegate : public QStyledItemDelegate {
 public:
  CellDelegate(QObject* parent, std::function<void()> onEnter)
      : QStyledItemDelegate(parent), onEnter_(std::move(onEnter)) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    const QString text = o.text;
    o.text.clear();
    const QWidget* widget = o.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &o, widget);
    if (text.isEmpty() || area.width() <= 0) return;
    painter->save();
    painter->setPen(
        o.palette.color(o.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                        o.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                         : QPalette::Text));
    // Smaller type first, down to 10 pixels; what is still too wide is
    // narrowed.
    QFont font = o.font;
    int width = QFontMetrics(font).horizontalAdvance(text);
    while (width > area.width() && font.pixelSize() > 10) {
      font.setPixelSize(font.pixelSize() - 1);
      width = QFontMetrics(font).horizontalAdvance(text);
    }
    painter->setFont(font);
    if (width <= area.width()) {
      painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    } else {
      const qreal narrowing = static_cast<qreal>(area.width()) / width;
      painter->translate(area.left(), 0);
      painter->scale(narrowing, 1);
      painter->drawText(QRect(0, area.top(), width, area.height()),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    painter->restore();
  }

 protected:
  bool eventFilter(QObject* object, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(e))) {
      auto* editor = qobject_cast<QWidget*>(object);
      if (!editor) return false;
      emit commitData(editor);
      emit closeEditor(editor, QAbstractItemDelegate::NoHint);
      if (onEnter_) onEnter_();
      return true;
    }
    return QStyledItemDelegate::eventFilter(object, e);
  }

 private:
  std::function<void()> onEnter_;
};

// The form: its close box (or the window manager's Alt+F4) is the Finish
// button, so that closing it never leaves the program waiting for a button
// nobody can see; so is Escape. The dialog's own ending hides the form.
class DialogForm : public QWidget {
 public:
  DialogForm() : QWidget(nullptr, Qt::Tool) {}
  std::function<void()> onClose;

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (onClose) onClose();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
      e->accept();
      close();
      return;
    }
    QWidget::keyPressEvent(e);
  }
};

// The form as laid out, in the client area's pixels: every control's place
// by its name, and the labels. A label is made right after the control
// named in `after` (the one it gives its name to, when it has a buddy), so
// that the table also keeps the order in which the form is built.
struct ControlPlace {
  const char* name;
  int x, y, w, h;
};
constexpr ControlPlace ControlPlaces[] = {
    {"ListBox1", 0, 24, 145, 401},     {"Button1", 152, 48, 25, 25},
    {"Button2", 152, 80, 25, 25},      {"ListBox2", 184, 24, 145, 241},
    {"ComboBox1", 184, 288, 145, 24},  {"Edit1", 184, 360, 353, 24},
    {"Button3", 184, 400, 145, 25},    {"Button6", 184, 456, 145, 73},
    {"StringGrid1", 336, 8, 177, 257}, {"StringGrid2", 336, 288, 177, 21},
    {"Button4", 336, 400, 201, 25},    {"Button5", 336, 456, 201, 73},
    {"Edit2", 0, 456, 145, 21},        {"Edit3", 0, 504, 145, 21},
};
struct LabelPlace {
  const char* name;
  const char* text;
  int x, y;
  const char* after;
  bool buddy;  // names the control `after`, which takes its Alt letter
};
constexpr LabelPlace LabelPlaces[] = {
    {"Label3", "&Variables in File", 16, 0, "ListBox1", true},
    {"Label4", "&Dependent Variables", 208, 0, "ListBox2", true},
    {"Label2", "&Select Independent variable", 184, 272, "ComboBox1", true},
    {"Label1", "Number of data lines: ", 184, 320, "ComboBox1", false},
    {"Label7", "Graphic &Caption ", 184, 344, "Edit1", true},
    {"Label5", "Color", 520, 8, "StringGrid1", false},
    {"Label6", "Backgroud color", 432, 320, "StringGrid2", false},
    {"Label9", "Window &height", 0, 440, "Edit2", true},
    {"Label8", "Window &width", 0, 488, "Edit3", true},
};
// StringGrid1's and StringGrid2's columns, in pixels (a grid line follows
// each).
const std::vector<int> GridColumnWidths[3] = {{}, {66, 66, 37}, {67, 66}};

// Puts a control made for the form at its place, and makes the labels that
// follow it.
void Place(QWidget* control) {
  const std::string name = control->objectName().toStdString();
  const auto place = std::find_if(std::begin(ControlPlaces), std::end(ControlPlaces),
                                  [&](const ControlPlace& p) { return name == p.name; });
  if (place == std::end(ControlPlaces)) throw std::logic_error("no place for " + name);
  control->setGeometry(place->x, place->y, place->w, place->h);
  for (const LabelPlace& l : LabelPlaces) {
    if (name != l.after) continue;
    auto* label = new QLabel(l.text, control->parentWidget());
    label->setObjectName(l.name);
    label->move(l.x, l.y);
    if (l.buddy) {
      // Alt and the underlined letter go to the control; a screen reader
      // names the control by the label.
      label->setBuddy(control);
      control->setAccessibleName(QString(l.text).remove('&').trimmed());
    }
    label->adjustSize();
  }
}

template <class Control>
Control* Placed(Control* control, const char* name) {
  control->setObjectName(name);
  Place(control);
  return control;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
  return Placed(new QPushButton(text, parent), name);
}

// StringGrid1's rows are 16 pixels high, StringGrid2's one row fills its
// grid; a one-pixel grid line follows each.
constexpr int DialogGridRowHeight = 16;
constexpr int DialogRangeRowHeight = 18;

// The grid's row of a table row: StringGrid1's row 0 is the header.
int gridRow(int grid, int tableRow) { return grid == 1 ? tableRow + 1 : tableRow; }

std::vector<std::string> texts(const QListWidget* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
  return out;
}
std::vector<std::string> texts(const QComboBox* box) {
  std::vector<std::string> out;
  for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).toStdString());
  return out;
}
void fill(QListWidget* list, const std::vector<std::string>& items) {
  list->clear();
  for (const auto& s : items) list->addItem(qs(s));
}

// The squares' colours when the dialog first opens.
const Colour InitialColours[DialogSquares + 1] = {0,
                                                  RGB(0, 255, 255),
                                                  RGB(0, 128, 0),
                                                  RGB(0, 0, 255),
                                                  RGB(255, 0, 0),
                                                  RGB(255, 0, 255),
                                                  RGB(255, 255, 0),
                                                  RGB(192, 192, 192),
                                                  RGB(255, 255, 255),
                                                  RGB(128, 128, 0),
                                                  RGB(0, 0, 128),
                                                  RGB(0, 255, 0),
                                                  RGB(0, 128, 128),
                                                  RGB(128, 0, 128),
                                                  RGB(128, 0, 0),
                                                  RGB(255, 255, 255),
                                                  RGB(0, 0, 0)};

const int ShapeY[DialogSquares + 1] = {0,   26,  43,  60,  78,  95,  112, 129, 147,
                                       164, 181, 198, 215, 232, 250, 291, 322};

}  // namespace

QtGraphicsDialog::QtGraphicsDialog() : form_(std::make_unique<DialogForm>()) {
  static const bool squaresNamed = (QAccessible::installFactory(squareAccessible), true);
  (void)squaresNamed;
  QWidget* f = form_.get();
  static_cast<DialogForm*>(f)->onClose = [this] {
    if (byPerson()) note("finish");
    fire([&] {
      if (events_.clicked) events_.clicked(DialogButton::Finish);
    });
  };
  f->setObjectName("GraphicsDialog");
  f->setWindowTitle("Graphics dialog");
  f->setFont(formFont());
  f->setFixedSize(558, 536);  // the client area; ShowByFrame places its frame

  ListBox1 = new KeyList(f, [this](QKeyEvent* e) {
    if (!isEnter(e) || !Buttons[1]->isEnabled()) return false;
    Buttons[1]->click();
    return true;
  });
  Placed(ListBox1, "ListBox1");
  ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListBox1->setFont(listFont());
  ListBox1->setAccessibleDescription("Enter adds the selected variables to the dependent ones");

  QFont symbols = formFont();
  Buttons[1] = button(f, "Button1", QString(QChar(0x2192)));  // right arrow
  Buttons[1]->setFont(symbols);
  Buttons[1]->setToolTip("Add Selection");
  Buttons[1]->setAccessibleName("Add Selection");
  Buttons[2] = button(f, "Button2", QString(QChar(0x2297)));  // circled times
  Buttons[2]->setFont(symbols);
  Buttons[2]->setToolTip("Drop Selection");
  Buttons[2]->setAccessibleName("Drop Selection");
  Buttons[2]->setEnabled(false);

  ListBox2 = new KeyList(f, [this](QKeyEvent* e) {
    if (e->key() != Qt::Key_Delete || !Buttons[2]->isEnabled()) return false;
    Buttons[2]->click();
    return true;
  });
  Placed(ListBox2, "ListBox2");
  ListBox2->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox2->setFont(listFont());
  ListBox2->setAccessibleDescription("Delete drops the selected variable");

  ComboBox1 = Placed(new QComboBox(f), "ComboBox1");
  ComboBox1->setFont(listFont());
  ComboBox1->view()->setAccessibleName(ComboBox1->accessibleName());

  Label1 = f->findChild<QLabel*>("Label1");
  Edits[1] = Placed(new QLineEdit("Graphic ", f), "Edit1");
  Edits[1]->setFont(listFont());

  Buttons[3] = button(f, "Button3", "&Accept");
  Buttons[6] = button(f, "Button6", "&New Graphic");

  Grids[1] = makeGrid(1, DialogGridRows);
  Grids[1]->setAccessibleName("Dependent variables' ranges and line widths");
  Grids[2] = makeGrid(2, 1);
  Grids[2]->setAccessibleName("Independent variable's range");
  // Clear of its colour square, whatever width the font gives it.
  QLabel* backgroundLabel = f->findChild<QLabel*>("Label6");
  backgroundLabel->move(std::min(backgroundLabel->x(), 520 - 4 - backgroundLabel->width()),
                        backgroundLabel->y());

  makeSquares();

  Buttons[4] = button(f, "Button4", "A&pply");
  Buttons[5] = button(f, "Button5", "&Finish");

  // The window's height and width: each written as its own command when
  // the person leaves it.
  const std::pair<int, const char*> sizeEdits[] = {{2, "height"}, {3, "width"}};
  for (const auto& [e, command] : sizeEdits) {
    auto* edit = Placed(new ExitEdit(f), e == 2 ? "Edit2" : "Edit3");
    edit->onExit = [this, e = e, command = command] {
      if (byPerson()) note(std::string(command) + " " + Edits[e]->text().toStdString());
      fire([&] {
        if (events_.editExited) events_.editExited(e);
      });
    };
    Edits[e] = edit;
  }

  connectButtons();
  QObject::connect(ComboBox1, qOverload<int>(&QComboBox::activated), form_.get(), [this](int) {
    if (byPerson() && ComboBox1->currentIndex() >= 0)
      note("independent " + entryName(texts(ComboBox1), ComboBox1->currentIndex(), false));
    fire([&] {
      if (events_.independentChanged) events_.independentChanged();
    });
  });
  QObject::connect(ListBox2, &QListWidget::currentRowChanged, form_.get(), [this](int row) {
    if (byPerson() && row >= 0) note("pick " + entryName(dependents(), row, false));
  });
  QObject::connect(qApp, &QApplication::focusChanged, form_.get(),
                   [this](QWidget* old, QWidget* now) { onFocusChanged(old, now); });
}

QtGraphicsDialog::~QtGraphicsDialog() = default;

void QtGraphicsDialog::makeSquares() {
  QWidget* f = form_.get();
  for (int s = 1; s <= DialogSquares; ++s) {
    auto* sq = new Square(f);
    sq->setObjectName(QString("Shape%1").arg(s));
    sq->setFocusPolicy(Qt::StrongFocus);
    sq->setAccessibleName(s <= 14   ? QString("Color of dependent variable %1").arg(s)
                          : s == 15 ? QString("Color of the independent variable")
                                    : QString("Background color"));
    sq->setAccessibleDescription("Space chooses the color");
    sq->setGeometry(520, ShapeY[s], 17, s == 16 ? 12 : 14);
    sq->onRelease = [this, s] {
      if (byPerson()) note("color " + std::to_string(s));
      fire([&] {
        if (events_.squareReleased) events_.squareReleased(s);
      });
    };
    Shapes[s] = sq;
  }
  for (int s = 1; s <= DialogSquares; ++s) setSquareColour(s, InitialColours[s]);
}

// Each button's click: what a person did is noted as the command that does
// it again, then the dialog's logic hears of it.
void QtGraphicsDialog::connectButtons() {
  const DialogButton ids[] = {DialogButton::Add,   DialogButton::Drop,   DialogButton::Accept,
                              DialogButton::Apply, DialogButton::Finish, DialogButton::NewGraphic};
  for (DialogButton id : ids) {
    QObject::connect(Buttons[static_cast<int>(id)], &QPushButton::clicked, form_.get(), [this, id] {
      if (byPerson()) {
        switch (id) {
          case DialogButton::Add: {
            // The selection the Add takes, made by clicks the list does not report.
            std::string select = "select";
            for (int i : selectedFileVariables())
              select += " " + entryName(fileVariables(), i, true);
            note(select);
            note("add");
            break;
          }
          case DialogButton::Drop: note("drop"); break;
          case DialogButton::Accept: note("accept"); break;
          case DialogButton::Apply:
            // The caption Apply takes, typed without an event.
            if (Edits[1]->text().toStdString() != lastCaption_)
              note("caption " + Edits[1]->text().toStdString());
            note("apply");
            break;
          case DialogButton::Finish: note("finish"); break;
          case DialogButton::NewGraphic: note("new"); break;
        }
      }
      fire([&] {
        if (events_.clicked) events_.clicked(id);
      });
    });
  }
}

QTableWidget* QtGraphicsDialog::makeGrid(int grid, int rows) {
  const std::vector<int>& widths = GridColumnWidths[grid];
  // StringGrid1's first row is the fixed header, which stays in view: it is
  // the table's header, and the table's rows are the grid's rows 1 to 14.
  const bool header = grid == 1;
  const int tableRows = header ? rows - 1 : rows;
  auto* g = new Grid(tableRows, static_cast<int>(widths.size()), form_.get());
  Placed(g, grid == 1 ? "StringGrid1" : "StringGrid2");
  g->setFont(listFont());
  // A one-pixel frame; every row is RowHeight pixels and a grid line below
  // it, every column its width and a line right of it, so that the 14 rows
  // fill the grid exactly and each lies beside its colour square.
  g->setFrameStyle(QFrame::Box | QFrame::Plain);
  g->setLineWidth(1);
  g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  g->setTabKeyNavigation(true);
  g->setWordWrap(false);
  g->setTextElideMode(Qt::ElideNone);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                     QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  QPalette p = g->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Button));  // the menu colour
  g->setPalette(p);

  QHeaderView* vertical = g->verticalHeader();
  vertical->hide();
  vertical->setMinimumSectionSize(1);
  vertical->setSectionResizeMode(QHeaderView::Fixed);
  const int rowPitch = (grid == 1 ? DialogGridRowHeight : DialogRangeRowHeight) + 1;
  vertical->setDefaultSectionSize(rowPitch);
  QHeaderView* horizontal = g->horizontalHeader();
  horizontal->setMinimumSectionSize(1);
  horizontal->setSectionResizeMode(QHeaderView::Fixed);
  horizontal->setHighlightSections(false);
  horizontal->setSectionsClickable(false);
  for (int c = 0; c < static_cast<int>(widths.size()); ++c) g->setColumnWidth(c, widths[c] + 1);
  if (header) {
    horizontal->setFont(listFont());
    horizontal->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontal->setFixedHeight(rowPitch);
    horizontal->setStyleSheet(
        "QHeaderView::section { background-color: palette(window); color: palette(window-text);"
        " border: none; border-right: 1px solid palette(mid); border-bottom: 1px solid "
        "palette(mid);"
        " padding: 0px 2px; }");
    for (int c = 0; c < static_cast<int>(widths.size()); ++c)
      g->setHorizontalHeaderItem(c, new QTableWidgetItem(" "));
  } else {
    horizontal->hide();
  }

  programmatic_ = true;
  static const char* const columns[] = {"Minimum", "Maximum", "Line"};
  for (int r = 0; r < tableRows; ++r) {
    g->setRowHeight(r, rowPitch);
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
      auto* item =
          new NamedCell(header ? QString("Row %1, %2").arg(r + 1).arg(columns[c])
                               : QString("%1 of the independent variable").arg(columns[c]));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      g->setItem(r, c, item);
    }
  }
  programmatic_ = false;
  auto enter = [this, grid] {
    // Enter right after typing into this cell: the typing and the Enter are
    // one `cell` (or `range`) line. Enter in a cell not typed into checks
    // the text it holds: the same line with that text, so that a replay
    // meets the same refusal.
    QTableWidgetItem* item = Grids[grid] ? Grids[grid]->currentItem() : nullptr;
    if (byPerson() && item) {
      const std::string at = (grid == 1 ? std::to_string(gridRow(1, item->row())) + " " : "") +
                             std::to_string(item->column()) + " ";
      const std::string typed = (grid == 1 ? "type " : "type-range ") + at;
      const std::string entered = (grid == 1 ? "cell " : "range ") + at;
      if (!personCommands_.empty() && personCommands_.back().rfind(typed, 0) == 0)
        personCommands_.back() = entered + personCommands_.back().substr(typed.size());
      else note(entered + item->text().toStdString());
    }
    fire([&] {
      if (events_.gridKeyPressed) events_.gridKeyPressed(grid, EnterKey);
    });
  };
  g->onEnter = enter;
  g->setItemDelegate(new CellDelegate(g, enter));
  QObject::connect(g, &QTableWidget::itemChanged, form_.get(),
                   [this, grid](QTableWidgetItem* item) {
                     if (byPerson()) {
                       const std::string text = item->text().toStdString();
                       note(grid == 1
                                ? "type " + std::to_string(gridRow(1, item->row())) + " " +
                                      std::to_string(item->column()) + " " + text
                                : "type-range " + std::to_string(item->column()) + " " + text);
                     }
                     fire([&] {
                       if (events_.gridTextChanged)
                         events_.gridTextChanged(grid, item->column(), gridRow(grid, item->row()));
                     });
                   });
  return g;
}

QTableWidgetItem* QtGraphicsDialog::cellItem(int grid, int col, int row) const {
  QTableWidget* g = Grids.at(grid);
  if (grid == 1 && row == 0) return g->horizontalHeaderItem(col);
  return g->item(grid == 1 ? row - 1 : row, col);
}

void QtGraphicsDialog::fire(const std::function<void()>& f) {
  if (!programmatic_) f();
}

void QtGraphicsDialog::onFocusChanged(QWidget* old, QWidget* now) {
  // Leaving a grid for another control of the dialog; the focus going to
  // another window is no exit.
  if (!now || now->window() != form_.get()) return;
  // Only a move within the dialog is a person's: the first focus when the
  // dialog opens, or the focus coming back from another window, leaves no
  // control and checks nothing.
  if (byPerson() && old && old->window() == form_.get()) {
    const std::string to = controlName(now);
    if (!to.empty() && to != controlName(old)) note("focus " + to);
  }
  for (int g = 1; g <= 2; ++g) {
    auto within = [&](QWidget* w) { return w && (w == Grids[g] || Grids[g]->isAncestorOf(w)); };
    if (within(old) && !within(now))
      fire([&] {
        if (events_.gridExited) events_.gridExited(g);
      });
  }
}

void QtGraphicsDialog::show() {
  // The form's place is its frame's; the client keeps its designed size.
  if (!form_->property("placed").toBool()) {
    form_->setProperty("placed", true);
    ShowByFrame(form_.get(), QPoint(230, 110));
  }
  form_->show();
  form_->raise();
  form_->activateWindow();
  // The keyboard starts on the first field, the file's variables.
  ListBox1->setFocus(Qt::TabFocusReason);
  fire([&] {
    if (events_.activated) events_.activated();
  });
}

void QtGraphicsDialog::hide() { form_->hide(); }

bool QtGraphicsDialog::visible() const { return form_->isVisible(); }

void QtGraphicsDialog::setButtonEnabled(DialogButton b, bool enabled) {
  Buttons[static_cast<int>(b)]->setEnabled(enabled);
}

void QtGraphicsDialog::setControlEnabled(DialogControl control, bool enabled) {
  switch (control) {
    case DialogControl::Dependents: ListBox2->setEnabled(enabled); break;
    case DialogControl::Independent: ComboBox1->setEnabled(enabled); break;
    case DialogControl::Caption: Edits[1]->setEnabled(enabled); break;
  }
}

void QtGraphicsDialog::setGridsEditable(bool editable) {
  gridsEditable_ = editable;
  programmatic_ = true;
  for (int g = 1; g <= 2; ++g)
    for (int r = 0; r < Grids[g]->rowCount(); ++r)
      for (int c = 0; c < Grids[g]->columnCount(); ++c) {
        QTableWidgetItem* item = Grids[g]->item(r, c);
        item->setFlags(editable ? item->flags() | Qt::ItemIsEditable
                                : item->flags() & ~Qt::ItemIsEditable);
      }
  programmatic_ = false;
}

void QtGraphicsDialog::setFileVariables(const std::vector<std::string>& items) {
  programmatic_ = true;
  fill(ListBox1, items);
  programmatic_ = false;
}

std::vector<std::string> QtGraphicsDialog::fileVariables() const { return texts(ListBox1); }

std::vector<int> QtGraphicsDialog::selectedFileVariables() const {
  std::vector<int> out;
  for (int i = 0; i < ListBox1->count(); ++i)
    if (ListBox1->item(i)->isSelected()) out.push_back(i);
  return out;
}

void QtGraphicsDialog::setDependents(const std::vector<std::string>& items) {
  programmatic_ = true;
  fill(ListBox2, items);
  ListBox2->setCurrentRow(-1);
  programmatic_ = false;
}

std::vector<std::string> QtGraphicsDialog::dependents() const { return texts(ListBox2); }

int QtGraphicsDialog::selectedDependent() const {
  for (int i = 0; i < ListBox2->count(); ++i)
    if (ListBox2->item(i)->isSelected()) return i;
  return -1;
}

void QtGraphicsDialog::setIndependentItems(const std::vector<std::string>& items) {
  programmatic_ = true;
  ComboBox1->clear();
  for (const auto& s : items) ComboBox1->addItem(qs(s));
  ComboBox1->setCurrentIndex(-1);
  programmatic_ = false;
}

void QtGraphicsDialog::setIndependentIndex(int index) {
  programmatic_ = true;
  ComboBox1->setCurrentIndex(index);
  programmatic_ = false;
}

int QtGraphicsDialog::independentIndex() const { return ComboBox1->currentIndex(); }

void QtGraphicsDialog::setDataLinesText(const std::string& text) {
  Label1->setText(qs(text));
  Label1->adjustSize();
}

void QtGraphicsDialog::setEditText(int edit, const std::string& text) {
  if (edit == 1) lastCaption_ = text;
  programmatic_ = true;
  Edits.at(edit)->setText(qs(text));
  programmatic_ = false;
}

std::string QtGraphicsDialog::editText(int edit) const {
  return Edits.at(edit)->text().toStdString();
}

void QtGraphicsDialog::setCell(int grid, int col, int row, const std::string& text) {
  programmatic_ = true;
  QTableWidgetItem* item = cellItem(grid, col, row);
  const QString shown = qs(text);
  item->setText(shown);
  item->setToolTip(shown.trimmed().isEmpty() || (grid == 1 && row == 0) ? QString() : shown);
  programmatic_ = false;
}

std::string QtGraphicsDialog::cell(int grid, int col, int row) const {
  return cellItem(grid, col, row)->text().toStdString();
}

std::pair<int, int> QtGraphicsDialog::currentCell(int grid) const {
  const QTableWidget* g = Grids.at(grid);
  const int col = g->currentColumn() < 0 ? 0 : g->currentColumn();
  const int row = g->currentRow() < 0 ? 0 : g->currentRow();
  return {col, gridRow(grid, row)};
}

void QtGraphicsDialog::setSquareColour(int square, Colour c) {
  colours_.at(square) = c;
  // A square with the keyboard keeps its focus mark.
  Shapes[square]->setStyleSheet(QString("background-color: rgb(%1, %2, %3); border: %4 black;")
                                    .arg(c & 0xFF)
                                    .arg((c >> 8) & 0xFF)
                                    .arg((c >> 16) & 0xFF)
                                    .arg(Shapes[square]->hasFocus() ? "3px dotted" : "1px solid"));
}

Colour QtGraphicsDialog::squareColour(int square) const { return colours_.at(square); }

void QtGraphicsDialog::note(const std::string& command) { personCommands_.push_back(command); }

std::vector<std::string> QtGraphicsDialog::takePersonCommands() {
  std::vector<std::string> out;
  out.swap(personCommands_);
  return out;
}

std::string QtGraphicsDialog::entryName(const std::vector<std::string>& items, int index,
                                        bool quoted) {
  std::string name = items.at(index);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // By name where the name finds this very entry and reads back whole;
  // otherwise by its place.
  const bool plain = !name.empty() && name[0] != '#' && name.find('"') == std::string::npos &&
                     name.find_first_of("\t") == std::string::npos &&
                     FindDialogEntry(items, name) == index;
  if (!plain) return "#" + std::to_string(index + 1);
  if (quoted && name.find(' ') != std::string::npos) return '"' + name + '"';
  return name;
}

QWidget* QtGraphicsDialog::control(DialogControlId id) const {
  switch (id) {
    case DialogControlId::Files: return ListBox1;
    case DialogControlId::Dependents: return ListBox2;
    case DialogControlId::Independent: return ComboBox1;
    case DialogControlId::Grid: return Grids[1];
    case DialogControlId::Range: return Grids[2];
    case DialogControlId::Caption: return Edits[1];
    case DialogControlId::Height: return Edits[2];
    case DialogControlId::Width: return Edits[3];
    case DialogControlId::Button:
      // The first button that can take the keyboard.
      for (int b = 1; b <= 6; ++b)
        if (Buttons[b]->isEnabled()) return Buttons[b];
      return nullptr;
    case DialogControlId::None: return nullptr;
  }
  return nullptr;
}

std::string QtGraphicsDialog::controlName(QWidget* w) const {
  auto within = [w](QWidget* control) { return w && (w == control || control->isAncestorOf(w)); };
  for (const DialogControlName& n : DialogControlNames) {
    if (n.id == DialogControlId::Button) continue;
    if (within(control(n.id))) return n.name;
  }
  for (int b = 1; b <= 6; ++b)
    if (within(Buttons[b])) return DialogControlNameOf(DialogControlId::Button);
  return "";
}

void QtGraphicsDialog::perform(const Answer& answer, const UserScript& script) {
  struct Performing {
    bool& flag;
    explicit Performing(bool& f) : flag(f) { flag = true; }
    ~Performing() { flag = false; }
  } performing(performing_);
  const auto [c, where] = script.readDialogCommand(answer, visible());
  auto entry = [&](const std::vector<std::string>& items, const std::string& name,
                   const char* list) {
    const int i = FindDialogEntry(items, name);
    if (i < 0) throw ScriptError(where + ": no entry \"" + name + "\" in " + list);
    return i;
  };
  auto enabled = [&](QWidget* w, const char* what) {
    if (!w->isEnabled()) throw ScriptError(where + ": " + what + " is disabled");
    w->setFocus(Qt::OtherFocusReason);
  };
  auto click = [&](DialogButton b) {
    QPushButton* button = Buttons[static_cast<int>(b)];
    const std::string name = b == DialogButton::Add    ? "Add Selection"
                             : b == DialogButton::Drop ? "Drop Selection"
                                                       : button->text().remove('&').toStdString();
    enabled(button, ("the button " + name).c_str());
    button->click();
  };
  using V = DialogCommand::Verb;
  switch (c.verb) {
    case V::Select: {
      ListBox1->setFocus(Qt::OtherFocusReason);
      std::vector<int> chosen;
      for (const auto& name : c.names)
        chosen.push_back(entry(fileVariables(), name, "Variables in File"));
      ListBox1->clearSelection();
      for (int i : chosen) ListBox1->item(i)->setSelected(true);
      break;
    }
    case V::Add: click(DialogButton::Add); break;
    case V::Drop: click(DialogButton::Drop); break;
    case V::Accept: click(DialogButton::Accept); break;
    case V::Apply: click(DialogButton::Apply); break;
    case V::New: click(DialogButton::NewGraphic); break;
    case V::Finish: click(DialogButton::Finish); break;
    case V::Pick:
      enabled(ListBox2, "the list of dependent variables");
      ListBox2->setCurrentRow(entry(dependents(), c.names[0], "Dependent Variables"));
      break;
    case V::Independent:
      enabled(ComboBox1, "the independent variable's box");
      ComboBox1->setCurrentIndex(
          entry(texts(ComboBox1), c.names[0], "the independent variable's box"));
      fire([&] {
        if (events_.independentChanged) events_.independentChanged();
      });
      break;
    case V::Cell:
    case V::Range:
    case V::Type:
    case V::TypeRange: {
      const int grid = c.grid(), row = c.gridRow();
      QTableWidget* g = Grids[grid];
      QTableWidgetItem* item = cellItem(grid, c.column, row);
      if (!gridsEditable_) {
        // Before Accept a cell takes Enter, but no typing.
        if (!item || !c.entersOnly(item->text().toStdString()))
          throw ScriptError(where + ": the grids cannot be typed into before Accept");
        g->setFocus(Qt::OtherFocusReason);
        g->setCurrentItem(item);
        SendKey(g, Qt::Key_Return, "\r");
        break;
      }
      // As a person does it: the cell chosen, its editor opened, the text
      // typed over what it held, and Enter.
      g->setFocus(Qt::OtherFocusReason);
      g->setCurrentItem(item);
      g->editItem(item);
      auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->indexFromItem(item)));
      if (!editor) throw ScriptError(where + ": the cell cannot be typed into");
      editor->selectAll();
      SendKey(editor, Qt::Key_Delete);
      for (const QChar ch : qs(c.text)) SendKey(editor, 0, QString(ch));
      if (c.endsWithEnter()) {
        SendKey(editor, Qt::Key_Return, "\r");
      } else {
        // Typed and left without Enter, as when another cell is clicked.
        QAbstractItemDelegate* delegate = g->itemDelegateForIndex(g->indexFromItem(item));
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
      }
      break;
    }
    case V::Focus:
      if (QWidget* to = control(c.control)) to->setFocus(Qt::OtherFocusReason);
      break;
    case V::Caption:
      enabled(Edits[1], "the caption edit");
      Edits[1]->setText(qs(c.text));
      break;
    case V::Height:
    case V::Width: {
      const int edit = c.verb == V::Height ? 2 : 3;
      Edits[edit]->setFocus(Qt::OtherFocusReason);
      Edits[edit]->setText(qs(c.text));
      // Typed and left.
      fire([&] {
        if (events_.editExited) events_.editExited(edit);
      });
      break;
    }
    case V::Color:
      fire([&] {
        if (events_.squareReleased) events_.squareReleased(c.square);
      });
      break;
  }
}

}  // namespace tarven
