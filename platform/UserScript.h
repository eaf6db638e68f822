#pragma once
// The user a frontend serves, as the frontend sees it: what the program asks
// (an interaction), what the user answers or does unasked (answers and
// deeds), and the two interfaces through which a frontend takes them and
// reports them.
//
// `UserScript` decides what the user does: a script's or a transcript's
// lines, or each wait's default. `PersonEvents` hears what a person did on
// the real windows, so that it goes to the transcript. Both are implemented
// once, by the script (platform/script/), for every frontend; a frontend
// knows only these interfaces, and the script knows no frontend.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/GraphicsDialogView.h"
#include "platform/Platform.h"

namespace tarven {

// A script line that does not fit the wait that came, or a wait that has no
// default after the script ran out. Ends the program with a clear message.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The kinds of interaction the program can ask of the user.
enum class Interaction {
  StatusOK,
  RunningOption,
  MessageBox,
  InputBox,
  PopupMenu,
  OpenFile,
  SaveFile,
  Color,
  Print,
  GraphicsDialog,
};

struct InteractionInfo {
  Interaction kind = Interaction::StatusOK;
  std::string caption;
  std::string message;  // message or prompt
  std::string defaultText;
  MessageButtons buttons = MessageButtons::OK;  // message boxes
  std::vector<int> codes;                       // popup menus: the codes that can be picked
};

// What the user does for one interaction.
struct Answer {
  enum class Kind { OK, Input, Cancel, Yes, No, Retry, Menu, File, Color, Print, Option, Dialog };
  Kind kind = Kind::OK;
  std::string text;  // input text, file path, print path, dialog command
  int code = 0;      // menu code
  std::uint32_t colour = 0;
  char option = ' ';  // running option
  int line = 0;       // script line that gave the answer (0: default)
  bool fromScript = false;
  bool byPerson = false;  // a person at the display answered (script ran out)
};

// Deeds: things the user does unasked, while the program runs or waits.
struct Deed {
  // Console: a pick in an output console's File menu ("save", "print" or
  // "close"), done at the next wait for OK, when the console is on view.
  // PressOk: the status window's OK pressed while nothing waits for it; the
  // next wait for OK then passes at once. Signal: the program gets a signal
  // that ends it.
  // ConsoleText: a console's text as a person edited it (lines joined by
  // line breaks), put in place before its Save As or Print.
  enum class Kind {
    Interrupt,
    Expose,
    CloseStatus,
    SaveGraphic,
    Console,
    PressOk,
    Signal,
    ConsoleText
  };
  Kind kind = Kind::Interrupt;
  char option = ' ';  // Interrupt: 'T', 'U', 'M', or 'X' (the window closed unanswered)
  int window = 0;     // Expose, SaveGraphic: graphic window number;
                      // Console, ConsoleText: 0 standard, 1 trace, 2 report;
                      // Signal: the signal's number
  std::string path;   // SaveGraphic; Console: the menu item; ConsoleText: the text
  int line = 0;
  // Done at a place the script gave (an `at` line): at once, whatever the
  // deed waits for otherwise.
  bool placed = false;
  // Placed `N+` (inside a drawing, at the first point or wait after N): the
  // replay writes the same place, which it meets just after the session did.
  std::string drawingPlace;
};

// A console's lines as a ConsoleText deed holds them, and back.
std::string JoinConsoleLines(const std::vector<std::string>& lines);
std::vector<std::string> SplitConsoleText(const std::string& text);

// What a person did on the real windows, as a frontend reports it: a wait
// answered, a deed done unasked (OK pressed while nothing waited, a console
// edited or saved, a graph saved or repainted), a click on Interrupt, a
// choice in the running options or their close box, the commands of a
// round of the graphics dialog, the run's poll after a node activation.
// Which transcript line that makes, and where, is not the frontend's to
// decide.
class PersonEvents {
 public:
  virtual ~PersonEvents() = default;

  virtual void answered(const InteractionInfo& info, Answer answer) = 0;
  // A deed the person did now, written where the run is.
  virtual void did(Deed deed) = 0;
  void did(Deed::Kind kind) {
    Deed d;
    d.kind = kind;
    did(std::move(d));
  }
  // Interrupt clicked; the running options then open.
  virtual void interruptClicked() = 0;
  // The running options closed with their close box, unanswered.
  virtual void optionsClosed() = 0;
  // A choice in the running options: 'T', 'U' or 'M'.
  virtual void optionChosen(char option) = 0;
  // The run's poll after a node activation: the place where a choice made
  // during the run takes effect.
  virtual void activationPolled() = 0;
  // A choice made during the run that no poll has taken yet.
  virtual bool choiceWaiting() const = 0;
  // The commands of one round of the graphics dialog, in their order.
  virtual void dialogRound(const std::vector<std::string>& commands) = 0;
};

// A `dialog ...` answer read for the graphics dialog: the command, and where
// it stands in the script for messages.
struct ScriptedDialogCommand {
  DialogCommand command;
  std::string where;
};

// The user's side that a frontend is handed: the answers to its waits and
// the deeds due at its passes of message processing, and the transcript of
// both.
class UserScript {
 public:
  virtual ~UserScript() = default;

  // The answer for an interaction the program now waits for; nullopt once
  // the script ran out (the caller then takes `defaultFor`, or lets a
  // person answer). Throws ScriptError for a line that does not fit.
  virtual std::optional<Answer> answerFor(const InteractionInfo& info) = 0;
  // The default a wait takes when nobody answers. Throws ScriptError for a
  // wait that has none (a popup menu, the running options, an input box
  // refusing its own shown text again).
  virtual Answer defaultFor(const InteractionInfo& info) = 0;
  // Reads a `dialog ...` answer for the graphics dialog. Throws ScriptError
  // for a line that does not parse or a dialog that is not shown.
  virtual ScriptedDialogCommand readDialogCommand(const Answer& answer, bool dialogShown) const = 0;

  // The transcript: an interaction and its answer; a deed done now, at the
  // place where the run is; a setting line. Never throw (they run inside
  // window handlers): a transcript that cannot be written fails the next
  // `answerFor` or `deedsDue`.
  virtual void record(const InteractionInfo& info, const Answer& answer) = 0;
  virtual void recordDeed(const Deed& deed) = 0;
  virtual void recordSetting(const std::string& line) = 0;
  // Called before every line is written (the Qt frontend writes what a
  // person did in the graphics dialog first).
  virtual void setBeforeLine(std::function<void()> write) = 0;
  // What a person does on the real windows goes here.
  virtual PersonEvents& person() = 0;

  // Every pass of message processing, before anything is done in it, and
  // its end; passes may nest (a wait inside a drawing).
  virtual void beginPass(PumpPoint point) = 0;
  virtual void endPass() = 0;
  // The deeds due at this pass. A deed on a picture (expose, save) is due
  // only where `picturesWhole` says no drawing is half done.
  virtual std::vector<Deed> deedsDue(PumpPoint point, bool picturesWhole = true) = 0;
  // True when deedsDue would find nothing to do.
  virtual bool nothingDue() const = 0;
  // A whole pass at which nothing is due, counted as beginPass and endPass
  // would count it: false, and nothing counted, when something is due. The
  // fast path of the run's frequent points. `picturesWhole` false: a picture
  // is half drawn, so a deed on a picture (and those after it) waits, and a
  // pass where only such deeds wait is a quiet one too.
  virtual bool passQuietly(PumpPoint point, bool picturesWhole) = 0;

  // The signal that ended the program is in the transcript already.
  virtual bool signalWritten() const = 0;
  // The answer just taken shares its round of the graphics dialog's wait
  // with the next line, which the same round takes too.
  virtual bool sameRoundFollows() const = 0;
  // True once the script ran out of lines.
  virtual bool linesExhausted() const = 0;
  // Every line used, and no deed waiting for its place.
  virtual bool exhausted() const = 0;
  // The screen a transcript's session had (`screen W H`); nullopt without.
  virtual std::optional<std::pair<int, int>> screenSize() const = 0;
  // The script's name for messages.
  virtual const std::string& name() const = 0;
};

// One pass of message processing, from its start to its end.
class PassScope {
 public:
  PassScope(UserScript& user, PumpPoint point) : user_(user) { user_.beginPass(point); }
  ~PassScope() { user_.endPass(); }
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;

 private:
  UserScript& user_;
};

}  // namespace tarven
