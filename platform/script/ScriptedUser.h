#pragma once
// The scripted user: answers the program's waits in order from a script, one
// answer a line, and writes every interaction to a transcript.
//
// It is shared by both platform implementations: it decides *what* the user
// does; the headless platform applies the answer directly, the Qt platform
// applies it to the real widgets as a person would.

#include <csignal>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/FileIO.h"
#include "platform/Platform.h"
#include "platform/UserScript.h"

namespace tarven {

// The name of a kind of interaction in the transcript's first column.
const char* interactionName(Interaction kind);

// --- the script's verbs ---------------------------------------------------------

// What a line does: answers the wait that comes, is done unasked while the
// program runs or waits, or changes how later lines are taken.
enum class VerbRole { Answer, Deed, Setting };

// The arguments after a verb, checked when the script is read.
enum class VerbArguments {
  None,         // nothing
  Text,         // the rest of the line as written, blanks kept; may be empty
  Path,         // the rest of the line, not empty
  Code,         // a popup menu item's code, 0..255
  Colour,       // three numbers 0..255 (red, green, blue)
  Interrupt,    // a count of node activations from 0, and T, U or M
  Window,       // a graphic window's number, 1..150
  WindowPath,   // a graphic window's number and a path
  Mode,         // auto or manual
  Command,      // a graphics dialog command
  ConsoleItem,  // standard, trace or report, and save, print or close
  Signal,       // a signal that ends the program: 1, 2, 3, 15 or 25
  Size,         // a width and a height in pixels
  Place,        // where a deed is done (N, N+ or wait), and the deed
  ConsoleText,  // standard, trace or report, and the rest of the line as written
  Assignment,   // one word NAME=VALUE
};

struct ScriptVerb {
  const char* name;
  VerbRole role;
  VerbArguments arguments;
  const char* malformed;  // what a line with wrong arguments is told
};

// Every verb a script line can begin with: the one list that reading a
// script, telling answers from deeds, and the user's documentation follow.
std::span<const ScriptVerb> ScriptVerbs();
// Null for a word that is no verb.
const ScriptVerb* FindScriptVerb(std::string_view name);
// The interaction kinds with their transcript names.
std::span<const Interaction> Interactions();

// Where the run was when a transcript's line was written: the events done
// (each event's clock), the simulation clock, and the node activations, all
// from the start of the program. A replay must be at the same place when it
// uses the line.
struct Checkpoint {
  long events = 0;
  double time = 0;
  long activations = 0;
  bool operator==(const Checkpoint&) const = default;
};

struct ScriptLine {
  int number = 0;    // line number in the script file, from 1
  std::string verb;  // "ok", "input", "menu", ...
  VerbRole role = VerbRole::Answer;
  std::string rest;  // everything after the verb and one blank
  std::string text;  // the whole line as written
  // A line of a transcript: the wait it answered there (nullopt for a deed),
  // and that wait's caption; the replay checks that the program waits alike.
  std::optional<Interaction> expected;
  std::string expectedCaption;
  // A graphics dialog line done in the same round of the dialog's wait as
  // the line after it (a person's click that also moved the focus).
  bool withNext = false;
  // The transcript's checkpoint for this line (none in a hand-written script
  // or an older transcript), and the line it stands on.
  std::optional<Checkpoint> checkpoint;
  int checkpointLine = 0;
};

std::string describeAnswer(const Answer& answer);
// A deed as a script line (`at` and a place not included).
std::string describeDeed(const Deed& deed);

class PersonRecorder;

class ScriptedUser : public UserScript {
 public:
  ScriptedUser();  // no script: every wait takes its default
  ~ScriptedUser() override;
  // A script that cannot be read is an IOError naming it. A transcript is a
  // script too: its lines replay the session it was written in.
  static std::unique_ptr<ScriptedUser> fromFile(const std::string& path);
  static std::unique_ptr<ScriptedUser> fromText(const std::string& text,
                                                const std::string& name = "script");

  // Where the transcript goes; none by default. A transcript that cannot be
  // created is an IOError naming it.
  void openTranscript(const std::string& path);
  void setTranscriptStream(std::ostream* out);
  bool writesTranscript() const { return transcript_ || transcriptFile_.IsOpen(); }

  // The answer for an interaction the program now waits for. Takes a line
  // when one fits; with the script run out, returns nullopt (the caller then
  // applies `defaultAnswer` or lets a person take over). A line that does not
  // fit throws ScriptError naming the line and the wait.
  std::optional<Answer> answerFor(const InteractionInfo& info) override;

  // The default a wait takes when nobody answers: OK, the shown text, Yes for
  // a Yes/No box, Cancel for Cancel/Retry and for file and colour dialogs.
  // Throws ScriptError for a popup menu or a running-options wait, which have
  // none.
  static Answer defaultAnswer(const InteractionInfo& info);
  // The default for a wait of this session once the script ran out: as
  // defaultAnswer, but an input box asked again, with only message boxes
  // between, with the very text its default gave and the program refused
  // has none (ScriptError), where taking it again would loop for ever.
  Answer defaultFor(const InteractionInfo& info) override;
  ScriptedDialogCommand readDialogCommand(const Answer& answer, bool dialogShown) const override;

  // Writes one interaction to the transcript. It runs inside window
  // handlers, so it never throws: a transcript that cannot be written is
  // kept, and the next `answerFor` or `deedsDue` throws its IOError.
  void record(const InteractionInfo& info, const Answer& answer) override;

  // Writes a deed done now to the transcript with the place where it was
  // done, so that a replay does it there again: an interrupt by the node
  // activations since the last line written, any other deed by the points
  // of the run since then (`at N`), or at the wait now under way (`at wait`).
  void recordDeed(const Deed& deed) override;
  // Writes a setting line (`screen W H`); `source` is the last column.
  void recordSetting(const std::string& line, const std::string& source);
  void recordSetting(const std::string& line) override { recordSetting(line, "person"); }
  void setBeforeLine(std::function<void()> write) override { beforeLine_ = std::move(write); }
  // The recorder of a person at the display, made on first use.
  PersonEvents& person() override;

  // Where the run is now.
  Checkpoint position() const;
  // The program has ended and its files are closed. A transcript being
  // written gets its closing lines: where the run ended and a fingerprint
  // of every file the program wrote. A replay of a transcript that has them
  // checks them: a difference ends it with status 3 and the message of a
  // departure. Returns the exit status.
  int finishSession(int status);

  // Every pass of message processing, before anything is done in it. Passes
  // of the run are counted (the places of deeds); `point` holds until the
  // matching `endPass`, and passes may nest (a wait inside a drawing).
  void beginPass(PumpPoint point) override {
    passStack_.push_back(point);
    count(point);
  }
  void endPass() override {
    // A signal is written at the first pass that ends after it came: the
    // run sees it right after that pass, and a replay raises it there.
    if (endSignalGiven() && !signalWritten_) writeSignal();
    lastPass_ = passStack_.back();
    passStack_.pop_back();
  }
  // Inside a wait for the user (or a drawing there) with no point of a run
  // below it: what is done now is done at that wait, not at a run's poll.
  bool atWaitOnly() const {
    if (passStack_.empty()) return false;
    for (PumpPoint p : passStack_)
      if (p != PumpPoint::Wait && p != PumpPoint::Drawing) return false;
    return true;
  }
  // The signal that ended the program is in the transcript already.
  bool signalWritten() const override { return signalWritten_; }
  // A whole pass in which nothing is done (nothingDue held, and the platform
  // has nothing of its own to do): counted as beginPass and endPass count
  // it. The fast path of the run's frequent points.
  void quietPass(PumpPoint point) {
    count(point);
    if (endSignalGiven() && !signalWritten_) writeSignal();
    lastPass_ = point;
  }
  bool passQuietly(PumpPoint point, bool picturesWhole) override {
    if (!nothingDue() && (picturesWhole || !onlyPicturesWait())) return false;
    quietPass(point);
    return true;
  }

  // Returns the deeds due at this pass (`beginPass` was called for it). A
  // deed on a picture (expose, save) is due only where `picturesWhole` says
  // no drawing is half done; it waits until then, and so do the deeds after
  // it, which keep their order.
  std::vector<Deed> deedsDue(PumpPoint point, bool picturesWhole = true) override;
  // True when deedsDue would find nothing to do: no deed waiting, no count
  // going on, and an answer (or nothing) at the head of the script. Asked
  // first at every pass of message processing.
  bool nothingDue() const override {
    return immediateDeeds_.empty() && !held_ && (next_ >= lines_.size() || next_ == answerAtHead_);
  }
  // True when deedsDue would find nothing to do at a pass where a picture is
  // half drawn: the first deed waiting is on a picture (an expose or a save,
  // which waits for the drawing to end, and the deeds after it with it), no
  // count goes on, and an answer (or nothing) is at the head of the script.
  // A `save` read before a closing redraw of millions of points waits so at
  // every one of its passes.
  bool onlyPicturesWait() const {
    return !held_ && !immediateDeeds_.empty() &&
           (immediateDeeds_.front().kind == Deed::Kind::Expose ||
            immediateDeeds_.front().kind == Deed::Kind::SaveGraphic) &&
           (next_ >= lines_.size() || next_ == answerAtHead_);
  }

  // The answer just taken shares its round of the graphics dialog's wait
  // with the next line, which the same round takes too.
  bool sameRoundFollows() const override { return sameRound_; }

  bool exhausted() const override { return next_ >= lines_.size() && !held_; }
  bool continueAuto() const { return continueAuto_; }
  // True once the script ran out of lines.
  bool linesExhausted() const override { return next_ >= lines_.size(); }
  // The screen a transcript's session had (`screen W H`); nullopt without.
  std::optional<std::pair<int, int>> screenSize() const override { return screen_; }
  // The model's parameters the script gives (`set NAME=VALUE`), in its
  // order, each with the script line: they hold for the whole session,
  // wherever the line stands.
  std::vector<std::pair<int, std::string>> parameterSettings() const;

  const std::string& name() const override { return name_; }

 private:
  void parse(const std::string& text);
  void count(PumpPoint point) {
    if (point == PumpPoint::Clock) ++eventsDone_;
    if (point == PumpPoint::Activation) ++activationsDone_;
    if (point != PumpPoint::Drawing) afterDrawingPlace_ = false;
    if (point == PumpPoint::Wait) {
      skipNextPoint_ = false;
    } else if (point != PumpPoint::Drawing) {
      // A deed written in the middle of a drawing is done by a replay at
      // the first point after it, and the next line's count starts after
      // that point: so it does here.
      if (skipNextPoint_) {
        skipNextPoint_ = false;
        return;
      }
      ++pointsSinceLine_;
      if (point == PumpPoint::Activation) ++activationsSinceLine_;
    }
  }
  // Reads one line of a transcript into `line`; false for a line the replay
  // skips (the running-options choice, which the interrupt before it holds).
  bool readTranscriptLine(const std::vector<std::string>& columns, ScriptLine& line);
  // Reads a checkpoint line (after its mark); `forLine`: it stands after a
  // line the replay uses, which it then belongs to.
  void readCheckpointLine(const std::string& body, int number, bool forLine);
  void checkLine(ScriptLine& line, const std::string& body);
  // Reads the lines at the head of the script that are not answers: settings
  // take effect, deeds are queued, and a deed that waits for its place (an
  // interrupt, an `at` line) is held, which stops the reading. `fresh`: no
  // deed of this pass is done yet, so a count begun now counts this pass.
  void takeHeadSettings(bool fresh = true);
  Deed deedOf(const ScriptLine& line, const std::string& verb, const std::string& rest) const;
  void writeTranscript(const std::string& line) noexcept;
  // Lets `beforeLine` write first; false while it does (no nesting).
  void lineComing();
  void writeSignal();
  // The signal that asks the program to end has come (the run time's flag,
  // platform/Platform.h).
  static bool endSignalGiven() {
    const volatile std::sig_atomic_t* flag = EndSignalFlag();
    return flag && *flag;
  }
  void lineWritten(bool withCheckpoint = true);
  // A transcript's line used here: the run must be where the session was.
  void checkPosition(const ScriptLine& line) const;
  void checkPosition(int lineNumber) const;
  [[noreturn]] void departs(int lineNumber, const Checkpoint& session) const;
  void throwTranscriptError();
  [[noreturn]] void mismatch(const ScriptLine& line, const InteractionInfo& info,
                             const std::string& why) const;

  // A deed waiting for its place.
  struct Held {
    enum class Until { Activations, Points, AfterPoints, Wait } until = Until::Points;
    long remaining = 0;
    bool countsThisPass = true;
    Deed deed;
  };

  std::string name_ = "script";
  std::vector<ScriptLine> lines_;
  std::size_t next_ = 0;
  // The line known to be an answer, not a deed (none: past the end).
  std::size_t answerAtHead_ = static_cast<std::size_t>(-1);
  bool continueAuto_ = false;
  std::optional<Held> held_;
  std::vector<Deed> immediateDeeds_;
  std::optional<std::pair<int, int>> screen_;
  // The input box (caption, prompt, shown text) whose default was taken
  // last, while only message boxes followed it.
  std::optional<std::string> defaultInput_;
  // Since the last line written to the transcript.
  long pointsSinceLine_ = 0;
  long activationsSinceLine_ = 0;
  bool skipNextPoint_ = false;
  // A replay has just written a deed placed `N+` at this pass: a deed placed
  // `at 0` after it was in the same drawing of the session, and is written
  // as the session wrote it.
  bool afterDrawingPlace_ = false;
  bool signalWritten_ = false;
  // From the start of the program.
  long eventsDone_ = 0;
  long activationsDone_ = 0;
  // A transcript's closing lines: where the session ended, and its files
  // (name, size and fingerprint).
  struct SessionFile {
    int line = 0;
    std::string name;
    std::string print;
  };
  std::optional<Checkpoint> sessionEnd_;
  int sessionEndLine_ = 0;
  std::vector<SessionFile> sessionFiles_;
  std::vector<PumpPoint> passStack_;
  PumpPoint lastPass_ = PumpPoint::Wait;
  bool sameRound_ = false;
  bool writingLine_ = false;
  OutputFile transcriptFile_;
  std::exception_ptr transcriptError_;
  std::ostream* transcript_ = nullptr;
  std::function<void()> beforeLine_;
  std::unique_ptr<PersonRecorder> person_;
};

}  // namespace tarven
