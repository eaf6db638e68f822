#include "platform/qt/QtConsoleWindow.h"

#include <QAction>
#include <QFontDatabase>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>

#include <cstdlib>

#include "base/Cp1252.h"
#include "base/FileIO.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtFrames.h"

namespace tarven {

QFont ConsoleFont() {
  // A plain, heavy-stroked fixed-pitch face that reads well in yellow on navy
  // at a small size; hinted and without smoothing it looks like a screen font.
  QFont f("DejaVu Sans Mono");
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  f.setPixelSize(12);
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

TForm1::TForm1(const QString& caption) : QMainWindow(nullptr) {
  setObjectName("TForm1");
  setWindowTitle(caption);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  // A screen reader names the text by its window's caption ("... Trace
  // Output").
  Memo1->setAccessibleName(caption);
  Memo1->setAccessibleDescription("The output file's text; F6 moves to the next window");
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setFont(ConsoleFont());
  Memo1->setUndoRedoEnabled(false);  // a whole file a time: no undo history
  QPalette pal = Memo1->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    pal.setColor(group, QPalette::Base, QColor(0, 0, 128));    // navy
    pal.setColor(group, QPalette::Text, QColor(255, 255, 0));  // yellow
  }
  Memo1->setPalette(pal);
  setCentralWidget(Memo1);

  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");
  QMenu* file = bar->addMenu("&File");
  file->setObjectName("File1");
  SaveAs1 = file->addAction("&Save As...");
  SaveAs1->setObjectName("SaveAs1");
  Print1 = file->addAction("&Print");
  Print1->setObjectName("Print1");
  Close1 = file->addAction("&Close");
  Close1->setObjectName("Close1");
  auto item = [this](const char* name) {
    return [this, name] {
      if (onMenu) onMenu(name);
      else pick(name);
    };
  };
  connect(SaveAs1, &QAction::triggered, this, item("save"));
  connect(Print1, &QAction::triggered, this, item("print"));
  connect(Close1, &QAction::triggered, this, item("close"));
}

void TForm1::pick(const std::string& item) {
  if (item == "save") SaveAsClick();
  else if (item == "print") PrintDialog1Click();
  else Cerrar();
}

bool TForm1::setLines(const std::vector<std::string>& lines, std::size_t capacity) {
  // Count characters as the text area holds them: line breaks included.
  std::size_t bytes = 0;
  for (const auto& l : lines) bytes += l.size() + 1;
  QString text;
  text.reserve(static_cast<qsizetype>(std::min(bytes, capacity + 1)));
  std::size_t characters = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text += QChar('\n');
    text += QString::fromUtf8(lines[i].data(), static_cast<qsizetype>(lines[i].size()));
    characters = static_cast<std::size_t>(text.size());
    if (characters > capacity) return false;
  }
  Memo1->setPlainText(text);
  // What a person types from here on is an edit the transcript must hold.
  Memo1->document()->setModified(false);
  return true;
}

std::vector<std::string> TForm1::lines() const {
  std::vector<std::string> out;
  const QTextDocument* doc = Memo1->document();
  if (doc->characterCount() <= 1) return out;  // empty: no lines at all
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    out.push_back(b.text().toStdString());
  return out;
}

void TForm1::scrollToEnd() {
  Memo1->moveCursor(QTextCursor::End);
  Memo1->moveCursor(QTextCursor::StartOfLine);
  Memo1->ensureCursorVisible();
}

void TForm1::SaveAsClick() {
  if (!askSaveName) return;
  std::optional<std::string> name = askSaveName();
  if (!name || name->empty()) return;
  std::string error;
  if (!WriteConsoleCopy(*name, lines(), &error)) {
    NoteFailedOutput(IOError(*name, error));
    if (reportError) reportError("Cannot save as \"" + *name + "\": " + error);
  }
}

namespace {

QString expandTabs(const QString& line) {
  if (!line.contains('\t')) return line;
  QString out;
  for (QChar c : line) {
    if (c == '\t') {
      do out += ' ';
      while (out.size() % 8);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

bool TForm1::printLines(QPrinter& printer, const std::vector<std::string>& lines,
                        const QFont& screenFont) {
  // The same face at the same point size as on the screen (96 dots an inch).
  QFont font = screenFont;
  font.setPointSizeF(screenFont.pixelSize() * 72.0 / 96.0);
  font.setStyleStrategy(QFont::PreferDefault);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QFontMetrics fm(font, &printer);
  const int lineHeight = fm.lineSpacing();
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  const int pageHeight = static_cast<int>(page.height());
  const int pageWidth = static_cast<int>(page.width());
  const int cell = std::max(1, fm.horizontalAdvance(QChar('M')));
  const int perLine = std::max(1, pageWidth / cell);
  int y = 0;
  auto put = [&](const QString& text) {
    if (y + lineHeight > pageHeight && y > 0) {
      printer.newPage();
      y = 0;
    }
    if (!text.isEmpty()) painter.drawText(0, y + fm.ascent(), text);
    y += lineHeight;
  };
  for (int i = 0; i < 6; ++i) put(QString());
  const QString margin(9, QChar(' '));
  for (const auto& l : lines) {
    QString text = margin + expandTabs(QString::fromStdString(l));
    // A line wider than the page goes on below.
    do {
      put(text.left(perLine));
      text = text.mid(perLine);
    } while (!text.isEmpty());
  }
  return painter.end();
}

void TForm1::PrintDialog1Click() {
  if (!askPrinter) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  // Half an inch all round unless the user sets other margins in the dialog.
  printer.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
  if (!askPrinter(printer)) return;
  if (!printLines(printer, lines(), Memo1->font()) && reportError)
    reportError("Cannot print to \"" + printer.outputFileName().toStdString() + "\"");
}

void TForm1::Cerrar() { close(); }

// --- QtConsoleWindows -----------------------------------------------------------------

namespace {

std::size_t capacityFromEnvironment() {
  if (const char* v = std::getenv("PREDPREY_CONSOLE_CAPACITY")) {
    char* end = nullptr;
    unsigned long long n = std::strtoull(v, &end, 10);
    if (end != v && *end == '\0') return static_cast<std::size_t>(n);
  }
  return 8'000'000;
}

}  // namespace

QtConsoleWindows::QtConsoleWindows(QtDialogs& dialogs)
    : dialogs_(dialogs), capacity_(capacityFromEnvironment()) {}

QtConsoleWindows::~QtConsoleWindows() = default;

void QtConsoleWindows::createConsole(ConsoleId id, const std::string& caption,
                                     const ConsoleGeometry& geometry) {
  // Made when first used: most sessions show one console of the three, or
  // none, and a console's text area and menu bar are a good part of a start.
  const auto i = static_cast<std::size_t>(id);
  consoles_[i].reset();
  captions_[i] = caption;
  geometry_[i] = geometry;
  wanted_[i] = true;
}

TForm1* QtConsoleWindows::console(ConsoleId id) {
  const auto i = static_cast<std::size_t>(id);
  if (!consoles_[i] && wanted_[i]) consoles_[i] = make(id);
  return consoles_[i].get();
}

std::unique_ptr<TForm1> QtConsoleWindows::make(ConsoleId id) {
  const auto i = static_cast<std::size_t>(id);
  auto c = std::make_unique<TForm1>(QString::fromStdString(captions_[i]));
  // Without a window manager there is no frame: the window is its outer size.
  c->resize(geometry_[i].width, geometry_[i].height);
  TForm1* raw = c.get();
  // These run inside the console's menu handlers, that is inside Qt's frames:
  // errors are kept, never thrown.
  raw->askSaveName = [this] { return dialogs_.saveFileDialog("Save As"); };
  raw->askPrinter = [this, raw](QPrinter& printer) {
    return dialogs_.printDialog(printer, raw->windowTitle().toStdString());
  };
  raw->reportError = [this](const std::string& message) {
    dialogs_.messageBox(MessageKind::Error, message, MessageButtons::OK);
  };
  raw->onMenu = [this, raw, id](const std::string& item) {
    // A person's pick, written to the transcript, waits for a moment a
    // replay can find again; where nobody is recorded it is carried out now.
    if (scripted || !onPersonPick) raw->pick(item);
    else pending_.emplace_back(id, item);
  };
  return c;
}

void QtConsoleWindows::showConsole(ConsoleId id) {
  TForm1* c = console(id);
  if (!c) return;
  const ConsoleGeometry& g = geometry_[static_cast<int>(id)];
  // A tiling window manager would tile a console over the whole screen,
  // behind the floating windows: as a dialog it floats at its place too.
  if (!c->isVisible() && !c->property("placed").toBool() && TilingWindowManager())
    c->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint);
  ShowPlaced(c, QPoint(g.left, g.top), QSize(g.width, g.height));
  // In front to be read; the keyboard stays for the status window's OK,
  // which the program waits for next.
  BringToFront(c, false);
}

bool QtConsoleWindows::setConsoleText(ConsoleId id, const std::vector<std::string>& lines) {
  TForm1* c = console(id);
  return c && c->setLines(lines, capacity_);
}

void QtConsoleWindows::scrollConsoleToEnd(ConsoleId id) {
  if (TForm1* c = console(id)) c->scrollToEnd();
}

std::vector<std::string> QtConsoleWindows::consoleText(ConsoleId id) const {
  TForm1* c = made(id);
  return c ? c->lines() : std::vector<std::string>{};
}

bool QtConsoleWindows::consoleVisible(ConsoleId id) const {
  TForm1* c = made(id);
  return c && c->isVisible();
}

void QtConsoleWindows::pickPending() {
  // The handlers open dialogs: picks made meanwhile wait for the next call.
  std::vector<std::pair<ConsoleId, std::string>> picks;
  picks.swap(pending_);
  for (const auto& [id, item] : picks) {
    TForm1* c = console(id);
    if (!c) continue;
    // Save As and Print take the text with a person's edits: a replay
    // puts the same text in place first.
    if (item != "close" && onPersonEdit && c->Memo1->document()->isModified()) {
      onPersonEdit(id, c->lines());
      c->Memo1->document()->setModified(false);
    }
    if (onPersonPick) onPersonPick(id, item);
    c->pick(item);
  }
}

void QtConsoleWindows::hideAll() {
  for (auto& c : consoles_)
    if (c) c->hide();
}

}  // namespace tarven
