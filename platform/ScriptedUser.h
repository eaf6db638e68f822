#pragma once
// The scripted user: answers the program's waits in order from a script, one
// answer a line, and writes every interaction to a transcript.
//
// It is shared by both platform implementations: it decides *what* the user
// does; the headless platform applies the answer directly, the Qt platform
// applies it to the real widgets as a person would.

#include <cstdint>
#include <exception>
#include <memory>
#include <ostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/FileIO.h"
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

const char* interactionName(Interaction kind);

struct ScriptLine {
  int number = 0;          // line number in the script file, from 1
  std::string verb;        // "ok", "input", "menu", ...
  std::string rest;        // everything after the verb and one blank
  std::string text;        // the whole line as written
};

// What the user does for one interaction.
struct Answer {
  enum class Kind {
    OK, Input, Cancel, Yes, No, Retry, Menu, File, Color, Print, Option, Dialog
  };
  Kind kind = Kind::OK;
  std::string text;        // input text, file path, print path, dialog command
  int code = 0;            // menu code
  std::uint32_t colour = 0;
  char option = ' ';       // running option
  int line = 0;            // script line that gave the answer (0: default)
  bool fromScript = false;
  bool byPerson = false;   // a person at the display answered (script ran out)
};

// Deeds: things the user does unasked, while the program runs or waits.
struct Deed {
  // Console: a pick in an output console's File menu ("save", "print" or
  // "close"), done at the next wait for OK, when the console is on view.
  enum class Kind { Interrupt, Expose, CloseStatus, SaveGraphic, Console };
  Kind kind = Kind::Interrupt;
  char option = ' ';       // Interrupt: 'T', 'U' or 'M'
  int window = 0;          // Expose, SaveGraphic: graphic window number;
                           // Console: 0 standard, 1 trace, 2 report
  std::string path;        // SaveGraphic; Console: the menu item
  int line = 0;
};

struct InteractionInfo {
  Interaction kind = Interaction::StatusOK;
  std::string caption;
  std::string message;     // message or prompt
  std::string defaultText;
  MessageButtons buttons = MessageButtons::OK;  // message boxes
  std::vector<int> codes;  // popup menus: the codes that can be picked
};

std::string describeAnswer(const Answer& answer);

class ScriptedUser {
 public:
  ScriptedUser();  // no script: every wait takes its default
  // A script that cannot be read is an IOError naming it.
  static std::unique_ptr<ScriptedUser> fromFile(const std::string& path);
  static std::unique_ptr<ScriptedUser> fromText(const std::string& text,
                                                const std::string& name = "script");

  // Where the transcript goes; none by default. A transcript that cannot be
  // created is an IOError naming it.
  void openTranscript(const std::string& path);
  void setTranscriptStream(std::ostream* out);

  // The answer for an interaction the program now waits for. Takes a line
  // when one fits; with the script run out, returns nullopt (the caller then
  // applies `defaultAnswer` or lets a person take over). A line that does not
  // fit throws ScriptError naming the line and the wait.
  std::optional<Answer> answerFor(const InteractionInfo& info);

  // The default a wait takes when nobody answers: OK, the shown text, Yes for
  // a Yes/No box, Cancel for Cancel/Retry and for file and colour dialogs.
  // Throws ScriptError for a popup menu or a running-options wait, which have
  // none.
  static Answer defaultAnswer(const InteractionInfo& info);

  // Writes one interaction to the transcript. It runs inside window
  // handlers, so it never throws: a transcript that cannot be written is
  // kept, and the next `answerFor` or `deedsDue` throws its IOError.
  void record(const InteractionInfo& info, const Answer& answer);

  void recordDeed(const Deed& deed);

  // Called at every pass of message processing. Returns the deeds due now.
  // A deed on a picture (expose, save) is due only where `picturesWhole`
  // says no drawing is half done; it waits until then, and so do the deeds
  // after it, which keep their order.
  std::vector<Deed> deedsDue(PumpPoint point, bool picturesWhole = true);
  // True when deedsDue would find nothing to do: no deed waiting, no
  // interrupt counting, and an answer (or nothing) at the head of the script.
  // Asked first at every pass of message processing.
  bool nothingDue() const {
    return immediateDeeds_.empty() && pendingInterrupts_.empty() &&
           (next_ >= lines_.size() || next_ == answerAtHead_);
  }

  bool exhausted() const { return next_ >= lines_.size() && pendingInterrupts_.empty(); }
  bool continueAuto() const { return continueAuto_; }
  // True once the script ran out of lines.
  bool linesExhausted() const { return next_ >= lines_.size(); }

  const std::string& name() const { return name_; }

 private:
  void parse(const std::string& text);
  // Consumes setting lines ("continue auto/manual") and arms deeds at the head.
  void takeHeadSettings();
  void writeTranscript(const std::string& line) noexcept;
  void throwTranscriptError();
  [[noreturn]] void mismatch(const ScriptLine& line, const InteractionInfo& info,
                             const std::string& why) const;

  struct ArmedInterrupt {
    long remaining;
    char option;
    int line;
  };

  std::string name_ = "script";
  std::vector<ScriptLine> lines_;
  std::size_t next_ = 0;
  // The line known to be an answer, not a deed (none: past the end).
  std::size_t answerAtHead_ = static_cast<std::size_t>(-1);
  bool continueAuto_ = false;
  std::vector<ArmedInterrupt> pendingInterrupts_;
  std::vector<Deed> immediateDeeds_;
  OutputFile transcriptFile_;
  std::exception_ptr transcriptError_;
  std::ostream* transcript_ = nullptr;
};

}  // namespace tarven
