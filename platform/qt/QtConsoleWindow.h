#pragma once
// An output console: an editable navy text area showing one output file, with
// a File menu to save the text as shown, print it, or close the window.

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Platform.h"

class QAction;
class QPlainTextEdit;
class QPrinter;

namespace tarven {

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit TForm1(const QString& caption);

  // The dialogs are the platform's (the scripted user answers them there).
  // askSaveName: the chosen file name, nullopt when cancelled.
  std::function<std::optional<std::string>()> askSaveName;
  // askPrinter: sets up the printer through the print dialog; false when
  // cancelled.
  std::function<bool(QPrinter&)> askPrinter;
  std::function<void(const std::string&)> reportError;
  // A pick in the File menu ("save", "print", "close"): when set, it decides
  // when the handler runs (the platform lets a person's pick wait for a
  // moment a replay can find again).
  std::function<void(const std::string& item)> onMenu;
  // Runs the handler of a File menu item now.
  void pick(const std::string& item);

  QPlainTextEdit* Memo1 = nullptr;
  QAction* SaveAs1 = nullptr;
  QAction* Print1 = nullptr;
  QAction* Close1 = nullptr;

  // Replaces the whole text; false (text unchanged) above `capacity`
  // characters.
  bool setLines(const std::vector<std::string>& lines, std::size_t capacity);
  // The text as shown, edits included, one entry a line.
  std::vector<std::string> lines() const;
  void scrollToEnd();

  // Handlers of the File menu.
  void SaveAsClick();
  void PrintDialog1Click();
  void Cerrar();

  // Prints `lines` on an already set-up printer in the console's font; false
  // when the printer cannot be opened.
  static bool printLines(QPrinter& printer, const std::vector<std::string>& lines,
                         const QFont& font);
};

// The console font: a fixed-pitch screen font 11 pixels high.
QFont ConsoleFont();

class QtDialogs;

// The consoles' role of the Qt platform. Their File menus ask through the
// platform's own dialogs, which the scripted user answers.
class QtConsoleWindows : public ConsoleWindows {
 public:
  explicit QtConsoleWindows(QtDialogs& dialogs);
  ~QtConsoleWindows() override;

  void createConsole(ConsoleId id, const std::string& caption,
                     const ConsoleGeometry& geometry) override;
  void showConsole(ConsoleId id) override;
  bool setConsoleText(ConsoleId id, const std::vector<std::string>& lines) override;
  void scrollConsoleToEnd(ConsoleId id) override;
  std::vector<std::string> consoleText(ConsoleId id) const override;
  bool consoleVisible(ConsoleId id) const override;

  // The console, made now if it was not yet; nullptr if none was created.
  TForm1* console(ConsoleId id);
  // The console if it was made (shown, or its text set or read).
  TForm1* made(ConsoleId id) const { return consoles_[static_cast<std::size_t>(id)].get(); }

  // A person's pick in a console's File menu waits for the platform's next
  // pass of message processing outside a drawing; `onPersonPick` is told
  // then, before the pick is carried out.
  std::function<void(ConsoleId, const std::string& item)> onPersonPick;
  // Before a person's Save As or Print of a console whose text a person
  // edited since the program last set it: the text as it stands.
  std::function<void(ConsoleId, const std::vector<std::string>& lines)> onPersonEdit;
  // The scripted user's own picks are carried out at once.
  bool scripted = false;
  // Carries out the picks a person made since the last call.
  void pickPending();
  bool picksPending() const { return !pending_.empty(); }
  // Characters a console holds at most (PREDPREY_CONSOLE_CAPACITY).
  std::size_t capacity() const { return capacity_; }
  std::size_t consoleCapacity() const override { return capacity_; }
  void hideAll();

 private:
  QtDialogs& dialogs_;
  std::unique_ptr<TForm1> make(ConsoleId id);

  std::array<std::unique_ptr<TForm1>, 3> consoles_;  // made on first use
  std::array<bool, 3> wanted_{};                     // created by the program
  std::array<std::string, 3> captions_;
  std::array<ConsoleGeometry, 3> geometry_{};  // outer frames, shown there first
  std::vector<std::pair<ConsoleId, std::string>> pending_;
  std::size_t capacity_ = 8'000'000;
};

}  // namespace tarven
