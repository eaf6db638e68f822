#include "platform/script/ScriptedUser.h"

#include "platform/script/DialogCommand.h"
#include "platform/script/PersonRecorder.h"

#include "base/WrittenFiles.h"
#include "platform/GraphicSurface.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace tarven {

namespace {

std::string trimRight(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

// The output consoles as the `console` deed names them.
const char* const ConsoleNames[] = {"standard", "trace", "report"};

int consoleNumber(const std::string& name) {
  for (int i = 0; i < 3; ++i)
    if (name == ConsoleNames[i]) return i;
  return -1;
}

bool isBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

bool parseLong(const std::string& s, long& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e;
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Tabs and line breaks would break the transcript's columns; a backslash is
// doubled so that a replay reads every field back as it was.
std::string field(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

std::string unfield(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[i + 1];
      if (n == 't' || n == 'n' || n == 'r' || n == '\\') {
        out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : '\\';
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// A checkpoint line begins with it; any reader that skips comments skips it.
constexpr char CheckpointMark[] = "#@ ";

// The shortest text that reads back as the same number.
std::string exactNumber(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string describePosition(const Checkpoint& c) {
  return "event " + std::to_string(c.events) + ", time " + exactNumber(c.time);
}

std::string checkpointText(const Checkpoint& c) {
  return "event " + std::to_string(c.events) + " time " + exactNumber(c.time) + " activations " +
         std::to_string(c.activations);
}

// "event E time T activations A"; nullopt for anything else.
std::optional<Checkpoint> readCheckpoint(const std::vector<std::string>& w, std::size_t from) {
  if (w.size() != from + 6 || w[from] != "event" || w[from + 2] != "time" ||
      w[from + 4] != "activations")
    return std::nullopt;
  Checkpoint c;
  const std::string& t = w[from + 3];
  const auto r = std::from_chars(t.data(), t.data() + t.size(), c.time);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !parseLong(w[from + 1], c.events) ||
      !parseLong(w[from + 5], c.activations))
    return std::nullopt;
  return c;
}

// A file's size and a 64-bit FNV-1a hash of its bytes; "missing" when it
// cannot be read, "special" when it is no regular file (a pipe, a device:
// the record written to standard output), which is never read, so that
// nothing waits for a writer.
std::string fileFingerprint(const std::string& path) {
  std::string kind;
  const int fd = OpenRegularFile(path, FileOwner::User, &kind);
  if (fd < 0) return errno == 0 ? "special" : "missing";
  std::uint64_t h = 14695981039346656037ull;
  unsigned long long size = 0;
  unsigned char block[65536];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size += static_cast<unsigned long long>(n);
    for (ssize_t i = 0; i < n; ++i) {
      h ^= block[i];
      h *= 1099511628211ull;
    }
  }
  ::close(fd);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::to_string(size) + " " + hex;
}

// A file's name relative to the working folder when it lies inside it.
std::string sessionName(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path p(path);
  if (!p.is_absolute()) return path;
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  if (ec) return path;
  const fs::path relative = p.lexically_relative(here);
  if (relative.empty() || *relative.begin() == "..") return path;
  return relative.string();
}

std::vector<std::string> tabColumns(const std::string& line) {
  std::vector<std::string> columns;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    columns.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return columns;
    start = tab + 1;
  }
}

}  // namespace

namespace {

// The kinds of interaction and their names in the transcript.
constexpr Interaction AllInteractions[] = {Interaction::StatusOK,   Interaction::RunningOption,
                                           Interaction::MessageBox, Interaction::InputBox,
                                           Interaction::PopupMenu,  Interaction::OpenFile,
                                           Interaction::SaveFile,   Interaction::Color,
                                           Interaction::Print,      Interaction::GraphicsDialog};
constexpr const char* InteractionNames[] = {"status-ok",      "running-options", "message-box",
                                            "input-box",      "popup-menu",      "open-dialog",
                                            "save-dialog",    "color-dialog",    "print-dialog",
                                            "graphics-dialog"};
static_assert(std::size(AllInteractions) == std::size(InteractionNames));

using A = VerbArguments;
using R = VerbRole;
constexpr ScriptVerb Verbs[] = {
    {"ok", R::Answer, A::None, "ok takes nothing after it"},
    {"input", R::Answer, A::Text, ""},
    {"cancel", R::Answer, A::None, "cancel takes nothing after it"},
    {"yes", R::Answer, A::None, "yes takes nothing after it"},
    {"no", R::Answer, A::None, "no takes nothing after it"},
    {"retry", R::Answer, A::None, "retry takes nothing after it"},
    {"menu", R::Answer, A::Code, "menu needs a code"},
    {"file", R::Answer, A::Path, "file needs a path"},
    {"color", R::Answer, A::Colour, "color needs three numbers 0..255"},
    {"print", R::Answer, A::Path, "print needs a path"},
    {"dialog", R::Answer, A::Command, "dialog needs a command"},
    {"interrupt", R::Deed, A::Interrupt, "interrupt needs a count and T, U, M or X"},
    {"expose", R::Deed, A::Window, "expose needs a window number 1..150"},
    {"save", R::Deed, A::WindowPath, "save needs a window number 1..150 and a path"},
    {"close-status", R::Deed, A::None, "close-status takes nothing after it"},
    {"console", R::Deed, A::ConsoleItem,
     "console needs standard, trace or report and save, print or close"},
    {"press-ok", R::Deed, A::None, "press-ok takes nothing after it"},
    {"console-text", R::Deed, A::ConsoleText,
     "console-text needs standard, trace or report, then the console's text"},
    {"signal", R::Deed, A::Signal, "signal needs 1, 2, 3, 15 or 25"},
    {"at", R::Deed, A::Place,
     "at needs a count of points (N or N+) or \"wait\", and a deed (interrupt with its option "
     "alone)"},
    {"continue", R::Setting, A::Mode, "continue needs auto or manual"},
    {"screen", R::Setting, A::Size, "screen needs a width and a height"},
    {"set", R::Setting, A::Assignment, "set needs NAME=VALUE"},
};

// The signals that end the program as a person's interruption of it does.
bool endingSignal(long n) { return n == 1 || n == 2 || n == 3 || n == 15 || n == 25; }

// The deed of an `at` line: its place, then the deed's own line.
bool splitPlace(const std::string& rest, std::string& place, std::string& deed) {
  const std::size_t sp = rest.find(' ');
  if (sp == std::string::npos) return false;
  place = rest.substr(0, sp);
  deed = rest.substr(sp + 1);
  return true;
}

bool argumentsFit(VerbArguments arguments, const std::string& rest);

// A deed's line as an `at` line holds it.
bool placedDeedFits(const std::string& line) {
  const std::size_t sp = line.find(' ');
  const std::string verb = line.substr(0, sp);
  const ScriptVerb* v = FindScriptVerb(verb);
  if (!v || v->role != VerbRole::Deed || verb == "at") return false;
  // An Interrupt clicked at a wait (the run held by an earlier one): its
  // choice alone.
  if (verb == "interrupt")
    return sp != std::string::npos && line.size() == sp + 2 &&
           std::string("TUMX").find(line[sp + 1]) != std::string::npos;
  return argumentsFit(v->arguments, sp == std::string::npos ? std::string() : line.substr(sp + 1));
}

// Whether `rest` fits the arguments a verb takes.
bool argumentsFit(VerbArguments arguments, const std::string& rest) {
  const auto w = words(rest);
  long n = 0;
  auto number = [](const std::string& word, long lo, long hi) {
    long v = 0;
    return parseLong(word, v) && v >= lo && v <= hi;
  };
  switch (arguments) {
    case A::None: return w.empty();
    case A::Text: return true;
    case A::Path: return !rest.empty();
    case A::Code: return w.size() == 1 && number(w[0], 0, 255);
    case A::Colour:
      return w.size() == 3 && number(w[0], 0, 255) && number(w[1], 0, 255) && number(w[2], 0, 255);
    case A::Interrupt:
      return w.size() == 2 && parseLong(w[0], n) && n >= 0 && w[1].size() == 1 &&
             std::string("TUMX").find(w[1][0]) != std::string::npos;
    case A::Window: return w.size() == 1 && number(w[0], 1, 150);
    case A::WindowPath: return w.size() >= 2 && number(w[0], 1, 150);
    case A::Mode: return w.size() == 1 && (w[0] == "auto" || w[0] == "manual");
    case A::Command: return !w.empty();
    case A::ConsoleItem:
      return w.size() == 2 && consoleNumber(w[0]) >= 0 &&
             (w[1] == "save" || w[1] == "print" || w[1] == "close");
    case A::Signal: return w.size() == 1 && parseLong(w[0], n) && endingSignal(n);
    case A::ConsoleText: return !w.empty() && consoleNumber(rest.substr(0, rest.find(' '))) >= 0;
    case A::Assignment:
      return w.size() == 1 && w[0].find('=') != 0 && w[0].find('=') != std::string::npos;
    case A::Size: return w.size() == 2 && number(w[0], 1, 100000) && number(w[1], 1, 100000);
    case A::Place: {
      std::string place, deed;
      // Blanks before the place leave it empty: no place at all.
      if (!splitPlace(rest, place, deed) || place.empty()) return false;
      // N, N+ (after the N-th point: at the next point or wait), or wait.
      const std::string count = place.back() == '+' ? place.substr(0, place.size() - 1) : place;
      if (place != "wait" && !(parseLong(count, n) && n >= 0)) return false;
      return placedDeedFits(deed);
    }
  }
  return false;
}

bool isTranscriptKind(const std::string& kind) {
  if (kind == "deed" || kind == "setting") return true;
  for (std::size_t i = 0; i < std::size(InteractionNames); ++i)
    if (kind == InteractionNames[i]) return true;
  return false;
}

// What an answer line takes for the text of its answer.
enum class AnswerText { None, Shown, Line };

// Which verbs answer which wait, and what each answers: a message box's
// verbs only where the box has those buttons. A verb not listed for a wait
// does not fit it. (A running-options wait takes no line: an interrupt
// line chooses its option.)
struct AnswerRule {
  Interaction wait;
  const char* verb;
  Answer::Kind answer;
  AnswerText text = AnswerText::None;
  std::optional<MessageButtons> buttons = std::nullopt;
  const char* noButtons = "";  // what a box without those buttons is told
};

using I = Interaction;
using AK = Answer::Kind;
constexpr const char* NoOK = "this box has no OK button";
constexpr const char* NoYesNo = "this box has no Yes/No buttons";
constexpr const char* NoCancelRetry = "this box has no Cancel/Retry buttons";
const AnswerRule AnswerRules[] = {
    {I::StatusOK, "ok", AK::OK},
    {I::MessageBox, "ok", AK::OK, AnswerText::None, MessageButtons::OK, NoOK},
    {I::MessageBox, "yes", AK::Yes, AnswerText::None, MessageButtons::YesNo, NoYesNo},
    {I::MessageBox, "no", AK::No, AnswerText::None, MessageButtons::YesNo, NoYesNo},
    {I::MessageBox, "cancel", AK::Cancel, AnswerText::None, MessageButtons::CancelRetry,
     NoCancelRetry},
    {I::MessageBox, "retry", AK::Retry, AnswerText::None, MessageButtons::CancelRetry,
     NoCancelRetry},
    // OK takes the text the box shows; Cancel gives it back unchanged.
    {I::InputBox, "ok", AK::OK, AnswerText::Shown},
    {I::InputBox, "input", AK::Input, AnswerText::Line},
    {I::InputBox, "cancel", AK::Cancel, AnswerText::Shown},
    // Dismissed (Escape, or a click beside it): the menu is shown again.
    {I::PopupMenu, "cancel", AK::Cancel},
    {I::PopupMenu, "menu", AK::Menu},
    {I::OpenFile, "cancel", AK::Cancel},
    {I::OpenFile, "file", AK::File, AnswerText::Line},
    {I::SaveFile, "cancel", AK::Cancel},
    {I::SaveFile, "file", AK::File, AnswerText::Line},
    {I::Color, "cancel", AK::Cancel},
    {I::Color, "color", AK::Color},
    {I::Print, "cancel", AK::Cancel},
    {I::Print, "print", AK::Print, AnswerText::Line},
    {I::GraphicsDialog, "dialog", AK::Dialog, AnswerText::Line},
};

const AnswerRule* FindAnswerRule(Interaction wait, const std::string& verb) {
  for (const AnswerRule& r : AnswerRules)
    if (r.wait == wait && verb == r.verb) return &r;
  return nullptr;
}

}  // namespace

std::span<const ScriptVerb> ScriptVerbs() { return Verbs; }

const ScriptVerb* FindScriptVerb(std::string_view name) {
  for (const ScriptVerb& v : Verbs)
    if (name == v.name) return &v;
  return nullptr;
}

std::span<const Interaction> Interactions() { return AllInteractions; }

const char* interactionName(Interaction kind) {
  for (std::size_t i = 0; i < std::size(AllInteractions); ++i)
    if (AllInteractions[i] == kind) return InteractionNames[i];
  return "?";
}

ScriptedUser::ScriptedUser() = default;
ScriptedUser::~ScriptedUser() = default;

PersonEvents& ScriptedUser::person() {
  if (!person_) person_ = std::make_unique<PersonRecorder>(*this);
  return *person_;
}

ScriptedDialogCommand ScriptedUser::readDialogCommand(const Answer& answer,
                                                      bool dialogShown) const {
  return ReadScriptedDialogCommand(answer, name_, dialogShown);
}

void ScriptedUser::readCheckpointLine(const std::string& body, int number, bool forLine) {
  const auto w = words(body);
  auto refuse = [&] {
    throw ScriptError(name_ + " line " + std::to_string(number) +
                      ": a checkpoint the replay cannot read: \"" + body + "\"");
  };
  if (w.empty()) refuse();
  if (w[0] == "event") {
    const std::optional<Checkpoint> c = readCheckpoint(w, 0);
    if (!c) refuse();
    // After a line the replay skips (the running-options choice) it says
    // nothing the interrupt's own checkpoint does not.
    if (forLine && !lines_.empty()) {
      lines_.back().checkpoint = c;
      lines_.back().checkpointLine = number;
    }
  } else if (w[0] == "end") {
    sessionEnd_ = readCheckpoint(w, 1);
    if (!sessionEnd_) refuse();
    sessionEndLine_ = number;
  } else if (w[0] == "file") {
    // "file SIZE HASH NAME" or "file missing NAME"; the name is the rest.
    std::size_t fields = w.size() > 1 && (w[1] == "missing" || w[1] == "special") ? 1 : 2;
    std::size_t at = body.find("file") + 4;
    for (std::size_t i = 0; i < fields + 1 && at != std::string::npos; ++i)
      at = body.find_first_not_of(' ', body.find(' ', at));
    if (w.size() < fields + 2 || at == std::string::npos) refuse();
    std::string print = w[1];
    if (fields == 2) print += " " + w[2];
    sessionFiles_.push_back({number, body.substr(at), print});
  } else {
    refuse();
  }
}

std::unique_ptr<ScriptedUser> ScriptedUser::fromFile(const std::string& path) {
  return fromText(ReadWholeFile(path, FileOwner::User), path);
}

std::unique_ptr<ScriptedUser> ScriptedUser::fromText(const std::string& text,
                                                     const std::string& name) {
  auto user = std::make_unique<ScriptedUser>();
  user->name_ = name;
  user->parse(text);
  return user;
}

void ScriptedUser::parse(const std::string& text) {
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  bool lastKept = false;  // the line before was a transcript's line the replay uses
  while (std::getline(in, raw)) {
    ++number;
    std::string line = trimRight(raw);
    ScriptLine sl;
    sl.number = number;
    // A transcript's line: six columns, the first a kind it writes.
    const std::vector<std::string> columns = tabColumns(line);
    if (columns.size() == 6 && isTranscriptKind(columns[0])) {
      lastKept = readTranscriptLine(columns, sl);
      if (lastKept) lines_.push_back(std::move(sl));
      continue;
    }
    // A checkpoint, a comment to any other reader: where the session was at
    // the line before, or, at the end, where it ended and what it wrote.
    if (line.rfind(CheckpointMark, 0) == 0) {
      readCheckpointLine(line.substr(std::size(CheckpointMark) - 1), number, lastKept);
      lastKept = false;
      continue;
    }
    lastKept = false;
    // Leading blanks are not part of the verb.
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || isBlank(line)) continue;
    if (line[start] == '#') continue;
    checkLine(sl, line.substr(start));
    lines_.push_back(std::move(sl));
  }
  // The screen of a session replayed: known before the first window opens.
  for (const ScriptLine& l : lines_)
    if (l.verb == "screen") {
      const auto w = words(l.rest);
      screen_ = std::make_pair(std::stoi(w[0]), std::stoi(w[1]));
      break;
    }
}

void ScriptedUser::checkLine(ScriptLine& sl, const std::string& body) {
  sl.text = body;
  std::size_t sp = body.find(' ');
  sl.verb = body.substr(0, sp);
  sl.rest = sp == std::string::npos ? std::string() : body.substr(sp + 1);
  const ScriptVerb* verb = FindScriptVerb(sl.verb);
  if (!verb) {
    throw ScriptError(name_ + " line " + std::to_string(sl.number) + ": unknown answer \"" +
                      sl.verb + "\"");
  }
  sl.role = verb->role;
  // Check the arguments now, not when the wait comes: a typo should not
  // surface in the middle of a long run.
  if (!argumentsFit(verb->arguments, sl.rest))
    throw ScriptError(name_ + " line " + std::to_string(sl.number) + ": " + verb->malformed +
                      ": \"" + body + "\"");
}

bool ScriptedUser::readTranscriptLine(const std::vector<std::string>& columns, ScriptLine& sl) {
  const std::string& kind = columns[0];
  const std::string answer = unfield(columns[4]);
  auto refuse = [&](const std::string& why) {
    throw ScriptError(name_ + " line " + std::to_string(sl.number) +
                      ": a transcript line the replay cannot use (" + why + "): \"" + columns[0] +
                      " ... " + columns[4] + "\"");
  };
  // The choice in the running-options window is the interrupt's, written on
  // the deed line before it.
  if (kind == "running-options") {
    if (answer.size() != 8 || answer.rfind("option ", 0) != 0 ||
        std::string("TUM").find(answer[7]) == std::string::npos)
      refuse("no running option");
    return false;
  }
  const std::string verb = answer.substr(0, answer.find(' '));
  const ScriptVerb* v = FindScriptVerb(verb);
  if (!v) refuse("\"" + verb + "\" is no answer or deed");
  if (kind == "deed" && v->role != VerbRole::Deed) refuse("a deed line without a deed");
  if (kind == "setting" && v->role != VerbRole::Setting) refuse("a setting line without a setting");
  if (kind != "deed" && kind != "setting") {
    if (v->role != VerbRole::Answer) refuse("a wait answered without an answer");
    for (Interaction i : AllInteractions)
      if (kind == interactionName(i)) sl.expected = i;
    sl.expectedCaption = unfield(columns[1]);
    sl.withNext = sl.expected == Interaction::GraphicsDialog && columns[2] == "with the next";
  }
  checkLine(sl, answer);
  return true;
}

void ScriptedUser::openTranscript(const std::string& path) {
  transcriptFile_.Open(path, OutputFile::Mode::Create, FileOwner::User);
  transcript_ = nullptr;
}

void ScriptedUser::setTranscriptStream(std::ostream* out) { transcript_ = out; }

void ScriptedUser::writeTranscript(const std::string& line) noexcept {
  if (transcript_) {
    *transcript_ << line;
    transcript_->flush();
    return;
  }
  if (!transcriptFile_.IsOpen()) return;
  // Each line reaches the file at once: the transcript of a session that
  // ends by a signal or a crash is complete up to that moment.
  try {
    transcriptFile_.Write(line);
    transcriptFile_.Flush();
  } catch (const IOError& e) {
    // Told at once, naming the transcript, and the exit status will say it
    // even when no wait comes after (the last line of the session); the
    // next wait ends the program.
    NoteFailedOutput(e);
    if (!transcriptError_) transcriptError_ = std::make_exception_ptr(ProgramEnd{2, ""});
  } catch (...) {
    if (!transcriptError_) transcriptError_ = std::current_exception();
  }
}

void ScriptedUser::throwTranscriptError() {
  if (transcriptError_) {
    std::exception_ptr e = transcriptError_;
    transcriptError_ = nullptr;
    std::rethrow_exception(e);
  }
}

Deed ScriptedUser::deedOf(const ScriptLine& l, const std::string& verb,
                          const std::string& rest) const {
  const auto w = words(rest);
  Deed d;
  d.line = l.number;
  if (verb == "interrupt") {
    // `interrupt N OPTION`, or placed by an `at` line: `interrupt OPTION`.
    d.kind = Deed::Kind::Interrupt;
    d.option = w.back()[0];
  } else if (verb == "expose") {
    d.kind = Deed::Kind::Expose;
    d.window = std::stoi(w[0]);
  } else if (verb == "close-status") {
    d.kind = Deed::Kind::CloseStatus;
  } else if (verb == "save") {
    d.kind = Deed::Kind::SaveGraphic;
    d.window = std::stoi(w[0]);
    d.path = rest.substr(rest.find(' ') + 1);
  } else if (verb == "console") {
    d.kind = Deed::Kind::Console;
    d.window = consoleNumber(w[0]);
    d.path = w[1];
  } else if (verb == "console-text") {
    d.kind = Deed::Kind::ConsoleText;
    const std::size_t sp = rest.find(' ');
    d.window = consoleNumber(rest.substr(0, sp));
    d.path = sp == std::string::npos ? std::string() : rest.substr(sp + 1);
  } else if (verb == "press-ok") {
    d.kind = Deed::Kind::PressOk;
  } else if (verb == "signal") {
    d.kind = Deed::Kind::Signal;
    d.window = std::stoi(w[0]);
  }
  return d;
}

void ScriptedUser::takeHeadSettings(bool fresh) {
  // A count (an interrupt's activations, an `at` line's points) goes on from
  // the moment its line is read: the lines after it are read once it is done,
  // so two in a row come one after the other.
  while (next_ < lines_.size() && !held_) {
    // Called at every pass of message processing (millions of times while a
    // large graph is drawn): an answer at the head is recognised once.
    if (next_ == answerAtHead_) return;
    const ScriptLine& l = lines_[next_];
    if (l.role == VerbRole::Answer) {
      answerAtHead_ = next_;
      return;
    }
    auto w = words(l.rest);
    if (l.verb == "continue") {
      continueAuto_ = (w[0] == "auto");
    } else if (l.verb == "screen" || l.verb == "set") {
      // The session's screen, for the headless platform to take before the
      // first window opens; the model's parameters, taken before the run.
    } else if (l.verb == "interrupt") {
      Held h;
      h.until = Held::Until::Activations;
      h.remaining = std::stol(w[0]);
      h.countsThisPass = fresh;
      h.deed = deedOf(l, l.verb, l.rest);
      held_ = h;
    } else if (l.verb == "at") {
      std::string place, deedLine;
      splitPlace(l.rest, place, deedLine);
      const std::size_t sp = deedLine.find(' ');
      Held h;
      const bool after = place.back() == '+';
      h.until = place == "wait" ? Held::Until::Wait
                : after         ? Held::Until::AfterPoints
                                : Held::Until::Points;
      h.remaining =
          place == "wait" ? 0 : std::stol(after ? place.substr(0, place.size() - 1) : place);
      h.countsThisPass = fresh;
      h.deed = deedOf(l, deedLine.substr(0, sp),
                      sp == std::string::npos ? std::string() : deedLine.substr(sp + 1));
      h.deed.placed = true;
      if (after) h.deed.drawingPlace = place;
      held_ = h;
    } else {
      immediateDeeds_.push_back(deedOf(l, l.verb, l.rest));
    }
    ++next_;
  }
}

std::vector<Deed> ScriptedUser::deedsDue(PumpPoint point, bool picturesWhole) {
  throwTranscriptError();
  std::vector<Deed> due;
  // A script acts at points every run passes alike; between two steps of an
  // integration only a deed placed there by an `at` line is done.
  const bool integration = point == PumpPoint::Integration;
  const bool counted = point != PumpPoint::Drawing && point != PumpPoint::Wait;
  bool fresh = true;  // no deed of this pass done yet
  for (;;) {
    takeHeadSettings(fresh);
    if (!integration && !immediateDeeds_.empty()) {
      const std::size_t before = due.size();
      if (picturesWhole) {
        due.insert(due.end(), immediateDeeds_.begin(), immediateDeeds_.end());
        immediateDeeds_.clear();
      } else {
        auto onPicture = [](const Deed& d) {
          return d.kind == Deed::Kind::Expose || d.kind == Deed::Kind::SaveGraphic;
        };
        const auto stop = std::find_if(immediateDeeds_.begin(), immediateDeeds_.end(), onPicture);
        due.insert(due.end(), immediateDeeds_.begin(), stop);
        immediateDeeds_.erase(immediateDeeds_.begin(), stop);
      }
      if (due.size() > before) fresh = false;
    }
    if (!held_) return due;
    Held& h = *held_;
    // A count begun after a deed of this pass was done starts with the next.
    const bool counts = h.countsThisPass;
    h.countsThisPass = true;
    bool reached = false;
    switch (h.until) {
      case Held::Until::Activations:
        // `interrupt 0`: at this activation's poll, where the line before
        // was done.
        if (point == PumpPoint::Activation && (h.remaining <= 0 || counts))
          reached = --h.remaining <= 0;
        break;
      case Held::Until::Points:
        if (counted && counts && h.remaining > 0) --h.remaining;
        reached = h.remaining <= 0;
        break;
      case Held::Until::AfterPoints:
        // The first point or wait for the user after the counted ones.
        // A signal or the status window closed touches no picture: it is
        // done in the drawing where the session saw it, so that the run ends
        // where the session's did.
        if (h.remaining <= 0 &&
            (counted ? counts
                     : point == PumpPoint::Wait || (point == PumpPoint::Drawing &&
                                                    (h.deed.kind == Deed::Kind::Signal ||
                                                     h.deed.kind == Deed::Kind::CloseStatus))))
          reached = true;
        else if (counted && counts && h.remaining > 0) --h.remaining;
        break;
      case Held::Until::Wait: reached = point == PumpPoint::Wait; break;
    }
    if (!reached) return due;
    checkPosition(h.deed.line);
    const bool interrupt = h.until == Held::Until::Activations;
    due.push_back(h.deed);
    held_.reset();
    fresh = false;
    // The lines after an interrupt are read at the next pass (an Interrupt
    // placed at a wait opens the running options' wait, where they are
    // done); after another placed deed, at once (a deed placed with it,
    // `at 0`, is done here too).
    if (interrupt || h.deed.kind == Deed::Kind::Interrupt) return due;
  }
}

void ScriptedUser::mismatch(const ScriptLine& line, const InteractionInfo& info,
                            const std::string& why) const {
  std::string wait = std::string(interactionName(info.kind));
  if (!info.caption.empty()) wait += " \"" + info.caption + "\"";
  if (!info.message.empty()) wait += " (" + info.message + ")";
  throw ScriptError(name_ + " line " + std::to_string(line.number) + ": \"" + line.text +
                    "\" does not fit the wait: " + wait + (why.empty() ? "" : ": " + why));
}

std::optional<Answer> ScriptedUser::answerFor(const InteractionInfo& info) {
  throwTranscriptError();
  takeHeadSettings();
  sameRound_ = false;
  // Only the message boxes that tell of a refusal come between an input box
  // and its asking again; any other wait ends that round.
  if (info.kind != Interaction::MessageBox && info.kind != Interaction::InputBox)
    defaultInput_.reset();
  if (info.kind == Interaction::StatusOK && continueAuto_) {
    Answer a;
    a.kind = Answer::Kind::OK;
    return a;  // pressed at once, no line used
  }
  if (held_ && held_->until == Held::Until::Points) {
    const ScriptLine& l = lines_[next_ - 1];
    mismatch(l, info, "the deed's place is not reached before this wait");
  }
  if (next_ >= lines_.size() || held_) return std::nullopt;
  defaultInput_.reset();
  const ScriptLine& l = lines_[next_];
  Answer a;
  a.line = l.number;
  a.fromScript = true;
  // A transcript's line answers the wait its session had here; any other
  // wait means the replay has left the session's course. The status
  // window's caption is the program's name, which may differ.
  if (l.expected) {
    const bool same = *l.expected == info.kind &&
                      (info.kind == Interaction::StatusOK || l.expectedCaption == info.caption);
    if (!same) {
      std::string was = interactionName(*l.expected);
      if (!l.expectedCaption.empty()) was += " \"" + l.expectedCaption + "\"";
      mismatch(l, info, "the session answered a " + was + " here");
    }
  }
  const AnswerRule* rule = FindAnswerRule(info.kind, l.verb);
  if (info.kind == Interaction::RunningOption)
    mismatch(l, info, "the running options are chosen by an interrupt line");
  if (!rule) mismatch(l, info, "");
  if (rule->buttons && *rule->buttons != info.buttons) mismatch(l, info, rule->noButtons);
  a.kind = rule->answer;
  switch (rule->text) {
    case AnswerText::None: break;
    case AnswerText::Shown: a.text = info.defaultText; break;
    case AnswerText::Line: a.text = l.rest; break;
  }
  if (a.kind == Answer::Kind::Menu) {
    a.code = std::stoi(words(l.rest)[0]);
    if (!info.codes.empty() &&
        std::find(info.codes.begin(), info.codes.end(), a.code) == info.codes.end())
      mismatch(l, info, "no item with code " + std::to_string(a.code) + " can be picked");
  } else if (a.kind == Answer::Kind::Color) {
    const auto w = words(l.rest);
    a.colour = RGB(std::stoi(w[0]), std::stoi(w[1]), std::stoi(w[2]));
  }
  checkPosition(l);
  sameRound_ = l.withNext && next_ + 1 < lines_.size() &&
               lines_[next_ + 1].expected == Interaction::GraphicsDialog;
  ++next_;
  return a;
}

Answer ScriptedUser::defaultFor(const InteractionInfo& info) {
  if (info.kind == Interaction::InputBox) {
    std::string key = info.caption + '\n' + info.message + '\n' + info.defaultText;
    // The box asks again with the very text it was given and refused (a
    // value that is no number shown back, or blanks): that text is no
    // default, and taking it again would go round for ever.
    if (defaultInput_ && *defaultInput_ == key)
      throw ScriptError("the script ran out while the program waits at an input box \"" +
                        info.caption + "\" (" + info.message + "), whose shown text \"" +
                        info.defaultText + "\" was refused: it has no default answer");
    defaultInput_ = std::move(key);
  }
  return defaultAnswer(info);
}

Answer ScriptedUser::defaultAnswer(const InteractionInfo& info) {
  Answer a;
  switch (info.kind) {
    case Interaction::StatusOK: a.kind = Answer::Kind::OK; break;
    case Interaction::MessageBox:
      a.kind = info.buttons == MessageButtons::OK      ? Answer::Kind::OK
               : info.buttons == MessageButtons::YesNo ? Answer::Kind::Yes
                                                       : Answer::Kind::Cancel;
      break;
    case Interaction::InputBox:
      a.kind = Answer::Kind::OK;
      a.text = info.defaultText;
      break;
    case Interaction::OpenFile:
    case Interaction::SaveFile:
    case Interaction::Color:
    case Interaction::Print: a.kind = Answer::Kind::Cancel; break;
    case Interaction::PopupMenu:
    case Interaction::RunningOption:
    case Interaction::GraphicsDialog: {
      std::string wait = interactionName(info.kind);
      if (!info.caption.empty()) wait += " \"" + info.caption + "\"";
      throw ScriptError("the script ran out while the program waits at a " + wait +
                        ", which has no default answer");
    }
  }
  return a;
}

std::string describeAnswer(const Answer& a) {
  switch (a.kind) {
    case Answer::Kind::OK: return "ok";
    case Answer::Kind::Input: return "input " + a.text;
    case Answer::Kind::Cancel: return "cancel";
    case Answer::Kind::Yes: return "yes";
    case Answer::Kind::No: return "no";
    case Answer::Kind::Retry: return "retry";
    case Answer::Kind::Menu: return "menu " + std::to_string(a.code);
    case Answer::Kind::File: return "file " + a.text;
    case Answer::Kind::Color:
      return "color " + std::to_string(a.colour & 0xFF) + " " +
             std::to_string((a.colour >> 8) & 0xFF) + " " + std::to_string((a.colour >> 16) & 0xFF);
    case Answer::Kind::Print: return "print " + a.text;
    case Answer::Kind::Option: return std::string("option ") + a.option;
    case Answer::Kind::Dialog: return "dialog " + a.text;
  }
  return "?";
}

void ScriptedUser::lineComing() {
  if (writingLine_ || !beforeLine_) return;
  writingLine_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{writingLine_};
  beforeLine_();
}

void ScriptedUser::record(const InteractionInfo& info, const Answer& answer) {
  if (!writesTranscript()) return;
  lineComing();
  std::string how = answer.fromScript ? "line " + std::to_string(answer.line)
                    : answer.byPerson ? "person"
                    : (info.kind == Interaction::StatusOK && continueAuto_) ? "auto"
                                                                            : "default";
  // A round of the graphics dialog's wait that took this line and the next
  // stays one round when the transcript is replayed.
  const std::string message =
      info.kind == Interaction::GraphicsDialog && answer.fromScript && sameRound_ ? "with the next"
                                                                                  : info.message;
  writeTranscript(std::string(interactionName(info.kind)) + '\t' + field(info.caption) + '\t' +
                  field(message) + '\t' + field(info.defaultText) + '\t' +
                  field(describeAnswer(answer)) + '\t' + how + '\n');
  // The running-options choice is the interrupt's, whose line holds the place.
  lineWritten(info.kind != Interaction::RunningOption);
}

}  // namespace tarven

namespace tarven {

std::string describeDeed(const Deed& deed) {
  switch (deed.kind) {
    case Deed::Kind::Interrupt: return std::string("interrupt ") + deed.option;
    case Deed::Kind::Expose: return "expose " + std::to_string(deed.window);
    case Deed::Kind::CloseStatus: return "close-status";
    case Deed::Kind::SaveGraphic: return "save " + std::to_string(deed.window) + " " + deed.path;
    case Deed::Kind::Console:
      return std::string("console ") +
             (deed.window >= 0 && deed.window < 3 ? ConsoleNames[deed.window] : "?") + " " +
             deed.path;
    case Deed::Kind::PressOk: return "press-ok";
    case Deed::Kind::ConsoleText:
      return std::string("console-text ") +
             (deed.window >= 0 && deed.window < 3 ? ConsoleNames[deed.window] : "?") + " " +
             deed.path;
    case Deed::Kind::Signal: return "signal " + std::to_string(deed.window);
  }
  return "?";
}

void ScriptedUser::recordDeed(const Deed& deed) {
  if (deed.kind == Deed::Kind::Signal) signalWritten_ = true;
  if (!writesTranscript()) return;
  lineComing();
  std::string what;
  bool withCheckpoint = true;
  bool inDrawing = false;
  bool replayedDrawing = false;  // a replay's deed placed in a drawing
  // An Interrupt clicked while the program waits (for OK, say) with no run's
  // poll below it was taken by no activation: it is placed at that wait, as
  // one clicked while the run is held is.
  if (deed.kind == Deed::Kind::Interrupt && !deed.placed && !atWaitOnly()) {
    // Taken at a node activation's poll: the activations since the last
    // line place it, as the interrupt line counts them; none when the line
    // before was written at this same poll (a repaint done there). Clicked
    // at another point of the run (its running options closed unanswered
    // there), it is placed at the next activation's poll, where the run's
    // place is the replay's: no checkpoint.
    PumpPoint runPoint = PumpPoint::Activation;
    for (auto p = passStack_.rbegin(); p != passStack_.rend(); ++p)
      if (*p != PumpPoint::Wait && *p != PumpPoint::Drawing) {
        runPoint = *p;
        break;
      }
    long count = activationsSinceLine_;
    if (runPoint != PumpPoint::Activation) {
      ++count;
      withCheckpoint = false;
    }
    what = "interrupt " + std::to_string(count) + " " + deed.option;
  } else {
    // Outside every pass the program is ending: where the last one was.
    const PumpPoint now = passStack_.empty() ? lastPass_ : passStack_.back();
    std::string place;
    if (!deed.drawingPlace.empty()) {
      place = deed.drawingPlace;
      withCheckpoint = false;
      replayedDrawing = true;
    } else if (afterDrawingPlace_ && pointsSinceLine_ == 0 && now != PumpPoint::Wait) {
      place = "0";
      withCheckpoint = false;
      replayedDrawing = true;
    } else if (now == PumpPoint::Wait) {
      place = "wait";
    } else if (now == PumpPoint::Drawing) {
      // Inside a drawing, which no replay counts: at the first point or wait
      // after the last point counted, or at once after a deed placed there
      // already (no point counted since). Where exactly the run is then is
      // the replay's: no checkpoint.
      place =
          skipNextPoint_ && pointsSinceLine_ == 0 ? "0" : std::to_string(pointsSinceLine_) + "+";
      withCheckpoint = false;
      inDrawing = true;
    } else {
      place = std::to_string(pointsSinceLine_);
    }
    what = "at " + place + " " + describeDeed(deed);
  }
  writeTranscript("deed\t\t\t\t" + field(what) + "\t" +
                  (deed.line ? "line " + std::to_string(deed.line) : std::string("person")) + '\n');
  lineWritten(withCheckpoint);
  if (inDrawing) skipNextPoint_ = true;
  afterDrawingPlace_ = replayedDrawing;
}

void ScriptedUser::writeSignal() {
  Deed d;
  d.kind = Deed::Kind::Signal;
  d.window = static_cast<int>(*EndSignalFlag());
  recordDeed(d);
  signalWritten_ = true;
}

Checkpoint ScriptedUser::position() const {
  Checkpoint c;
  c.events = eventsDone_;
  c.activations = activationsDone_;
  c.time = RunClock();
  return c;
}

void ScriptedUser::lineWritten(bool withCheckpoint) {
  pointsSinceLine_ = 0;
  activationsSinceLine_ = 0;
  skipNextPoint_ = false;
  afterDrawingPlace_ = false;
  if (withCheckpoint) writeTranscript(CheckpointMark + checkpointText(position()) + "\n");
}

void ScriptedUser::departs(int lineNumber, const Checkpoint& session) const {
  throw ScriptError("the replay departs from the session at transcript line " +
                    std::to_string(lineNumber) + ": the session was at " +
                    describePosition(session) + "; the replay is at " +
                    describePosition(position()));
}

void ScriptedUser::checkPosition(const ScriptLine& line) const {
  if (line.checkpoint && !(*line.checkpoint == position())) departs(line.number, *line.checkpoint);
}

void ScriptedUser::checkPosition(int lineNumber) const {
  const auto it =
      std::lower_bound(lines_.begin(), lines_.end(), lineNumber,
                       [](const ScriptLine& l, int number) { return l.number < number; });
  if (it != lines_.end() && it->number == lineNumber) checkPosition(*it);
}

int ScriptedUser::finishSession(int status) {
  // The way out closed every output file, the transcript too: its closing
  // lines go after it, once the files they fingerprint are whole.
  bool reopened = false;
  if (!transcript_ && !transcriptFile_.IsOpen() && !transcriptFile_.Path().empty()) {
    try {
      // The file this program has just written: appended to as its own
      // files are, with their checks (regular, one name, the user's).
      transcriptFile_.Open(transcriptFile_.Path(), OutputFile::Mode::Append, FileOwner::Program);
      reopened = true;
    } catch (const IOError& e) {
      std::fprintf(stderr, "predprey: %s\n", e.what());
      if (status == 0) status = 2;
    }
  }
  if (writesTranscript()) {
    writeTranscript(std::string(CheckpointMark) + "end " + checkpointText(position()) + "\n");
    const std::string own = sessionName(transcriptFile_.Path());
    std::vector<std::string> named;
    for (const std::string& written : WrittenFiles()) {
      // As a replay in another folder names it: a person's Save As on the
      // real windows gives a whole path.
      const std::string file = sessionName(written);
      if (file == own || std::find(named.begin(), named.end(), file) != named.end()) continue;
      named.push_back(file);
      writeTranscript(std::string(CheckpointMark) + "file " + fileFingerprint(file) + " " + file +
                      "\n");
    }
  }
  if (reopened) {
    try {
      transcriptFile_.Close();
    } catch (const IOError& e) {
      std::fprintf(stderr, "predprey: %s\n", e.what());
      if (status == 0) status = 2;
    }
  }
  if (transcriptError_) {
    try {
      std::rethrow_exception(transcriptError_);
    } catch (const IOError& e) {
      std::fprintf(stderr, "predprey: %s\n", e.what());
      if (status == 0) status = 2;
    } catch (...) {
    }
    transcriptError_ = nullptr;
  }

  // A replay that ended with an error of its own has said so already.
  if (status == 3 || (!sessionEnd_ && sessionFiles_.empty())) return status;
  try {
    if (sessionEnd_ && !(*sessionEnd_ == position())) departs(sessionEndLine_, *sessionEnd_);
    for (const SessionFile& f : sessionFiles_)
      if (fileFingerprint(f.name) != f.print)
        departs(f.line, sessionEnd_ ? *sessionEnd_ : position());
  } catch (const ScriptError& e) {
    std::fprintf(stderr, "predprey: %s\n", e.what());
    std::fflush(stderr);
    return 3;
  }
  return status;
}

std::vector<std::pair<int, std::string>> ScriptedUser::parameterSettings() const {
  std::vector<std::pair<int, std::string>> out;
  for (const ScriptLine& l : lines_)
    if (l.verb == "set") out.emplace_back(l.number, l.rest);
  return out;
}

void ScriptedUser::recordSetting(const std::string& line, const std::string& source) {
  if (!writesTranscript()) return;
  lineComing();
  writeTranscript("setting\t\t\t\t" + field(line) + "\t" + source + "\n");
  lineWritten(false);
}

}  // namespace tarven
