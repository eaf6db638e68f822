/*
 * Parses a user script into lines, checking every verb and its arguments up front, then serves the
 * lines in order through a shared cursor, next_. takeHeadSettings consumes the setting and deed
 * lines at the head of the script until it reaches an answer line. Those deed lines are continue,
 * interrupt, expose, close-status, save and console. deedsDue hands out the deeds armed that way,
 * and answerFor matches the answer line at the head against the wait that came. Transcript writes
 * never throw: a failure is stored and rethrown at the start of the next answerFor or deedsDue.
 */
#include "platform/ScriptedUser.h"

#include "platform/GraphicSurface.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace tarven {

namespace {

// getline has already removed the '\n', so this mainly drops the '\r' of a CRLF line end; trailing
// blanks are kept.
std::string trimRight(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

// The output consoles as the `console` deed names them.
const char* const ConsoleNames[] = {"standard", "trace", "report"};

// The index found here is the console number a Console deed carries in its window field, so
// "trace" gives 1; an unknown name gives -1.
int consoleNumber(const std::string& name) {
  for (int i = 0; i < 3; ++i)
    if (name == ConsoleNames[i]) return i;
  return -1;
}

bool isBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// A number counts only if from_chars consumes the whole string, so "12x", an empty string and a
// leading '+' all fail, as does a value that overflows long.
bool parseLong(const std::string& s, long& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e;
}

// Splits on any whitespace, so runs of blanks or tabs collapse and no word is empty.
std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Tabs and line breaks would break the transcript's columns.
std::string field(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  // Each escape is two characters, a backslash and a letter, so a field never holds a tab or line
  // break that would shift the transcript's columns.
  for (char c : s) {
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

}  // namespace

// These names appear in both transcript lines and ScriptError messages; "?" is for a value outside
// the enumerators.
const char* interactionName(Interaction kind) {
  switch (kind) {
    case Interaction::StatusOK: return "status-ok";
    case Interaction::RunningOption: return "running-options";
    case Interaction::MessageBox: return "message-box";
    case Interaction::InputBox: return "input-box";
    case Interaction::PopupMenu: return "popup-menu";
    case Interaction::OpenFile: return "open-dialog";
    case Interaction::SaveFile: return "save-dialog";
    case Interaction::Color: return "color-dialog";
    case Interaction::Print: return "print-dialog";
    case Interaction::GraphicsDialog: return "graphics-dialog";
  }
  return "?";
}

ScriptedUser::ScriptedUser() = default;

std::unique_ptr<ScriptedUser> ScriptedUser::fromFile(const std::string& path) {
  // The path doubles as the script's name, so every parse error names the file.
  return fromText(ReadWholeFile(path, FileOwner::User), path);
}

std::unique_ptr<ScriptedUser> ScriptedUser::fromText(const std::string& text,
                                                     const std::string& name) {
  auto user = std::make_unique<ScriptedUser>();
  user->name_ = name;
  // A ScriptError thrown here leaves the new object to be freed by the unique_ptr.
  user->parse(text);
  return user;
}

void ScriptedUser::parse(const std::string& text) {
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Blank and comment lines are counted too, so ScriptLine::number and every error message point
    // at the physical line.
    ++number;
    std::string line = trimRight(raw);
    // Leading blanks are not part of the verb.
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || isBlank(line)) continue;
    // Only a '#' as the first non-blank character makes a comment; a '#' later on is part of the
    // line.
    if (line[start] == '#') continue;
    std::string body = line.substr(start);
    ScriptLine sl;
    sl.number = number;
    sl.text = body;
    // The verb ends at the first space, and rest is everything after that one space: "input  a b"
    // gives rest " a b", with its leading blank kept.
    std::size_t sp = body.find(' ');
    sl.verb = body.substr(0, sp);
    sl.rest = sp == std::string::npos ? std::string() : body.substr(sp + 1);
    static const char* known[] = {"ok",       "input",    "cancel",       "yes",
                                  "no",       "retry",    "menu",         "file",
                                  "color",    "print",    "interrupt",    "expose",
                                  "close-status", "continue", "save",     "dialog",
                                  "console"};
    if (std::find_if(std::begin(known), std::end(known),
                     [&](const char* k) { return sl.verb == k; }) == std::end(known)) {
      throw ScriptError(name_ + " line " + std::to_string(number) + ": unknown answer \"" +
                        sl.verb + "\"");
    }
    // Check the arguments of the verbs that take them now, not when the wait
    // comes: a typo should not surface in the middle of a long run.
    auto bad = [&](const std::string& why) {
      throw ScriptError(name_ + " line " + std::to_string(number) + ": " + why + ": \"" +
                        body + "\"");
    };
    long n = 0;
    auto w = words(sl.rest);
    // A menu answer needs exactly one word, a code from 0 to 255, e.g. "menu 12".
    if (sl.verb == "menu" && (w.size() != 1 || !parseLong(w[0], n) || n < 0 || n > 255))
      bad("menu needs a code");
    if (sl.verb == "color") {
      long r, g, b;
      if (w.size() != 3 || !parseLong(w[0], r) || !parseLong(w[1], g) || !parseLong(w[2], b) ||
          r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
        bad("color needs three numbers 0..255");
    }
    // The path is rest as written, so it may contain spaces.
    if ((sl.verb == "file" || sl.verb == "print") && sl.rest.empty()) bad(sl.verb + " needs a path");
    if (sl.verb == "interrupt") {
      // A count of at least 1 and a single letter T, U or M, e.g. "interrupt 3 U".
      if (w.size() != 2 || !parseLong(w[0], n) || n < 1 || w[1].size() != 1 ||
          std::string("TUM").find(w[1][0]) == std::string::npos)
        bad("interrupt needs a count and T, U or M");
    }
    if (sl.verb == "expose" && (w.size() != 1 || !parseLong(w[0], n) || n < 1 || n > 150))
      bad("expose needs a window number 1..150");
    // The path is taken later as everything after the first space, so only its presence is checked
    // here.
    if (sl.verb == "save" && (w.size() < 2 || !parseLong(w[0], n) || n < 1 || n > 150))
      bad("save needs a window number 1..150 and a path");
    if (sl.verb == "continue" && (w.size() != 1 || (w[0] != "auto" && w[0] != "manual")))
      bad("continue needs auto or manual");
    if (sl.verb == "dialog" && w.empty()) bad("dialog needs a command");
    if (sl.verb == "console" &&
        (w.size() != 2 || consoleNumber(w[0]) < 0 ||
         (w[1] != "save" && w[1] != "print" && w[1] != "close")))
      bad("console needs standard, trace or report and save, print or close");
    // These verbs stand alone; any word after them is an error.
    if ((sl.verb == "ok" || sl.verb == "cancel" || sl.verb == "yes" || sl.verb == "no" ||
         sl.verb == "retry" || sl.verb == "close-status") && !w.empty())
      bad(sl.verb + " takes nothing after it");
    // Only lines that passed every check are stored, in script order.
    lines_.push_back(std::move(sl));
  }
}

void ScriptedUser::openTranscript(const std::string& path) {
  transcriptFile_.Open(path, OutputFile::Mode::Create, FileOwner::User);
  // Clearing the stream makes the file the transcript's target, since writeTranscript prefers a
  // stream when one is set.
  transcript_ = nullptr;
}

void ScriptedUser::setTranscriptStream(std::ostream* out) { transcript_ = out; }

// A stream set by setTranscriptStream takes precedence over the file.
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
  } catch (...) {
    // Only the first failure is kept; later ones are dropped until it has been thrown.
    if (!transcriptError_) transcriptError_ = std::current_exception();
  }
}

// The stored error is cleared before the rethrow, so it is raised once and the following call
// proceeds.
void ScriptedUser::throwTranscriptError() {
  if (transcriptError_) {
    std::exception_ptr e = transcriptError_;
    transcriptError_ = nullptr;
    std::rethrow_exception(e);
  }
}

void ScriptedUser::takeHeadSettings() {
  // An interrupt counts activations "from here": the lines after it are read
  // once it has fired, so two interrupts in a row come one after the other.
  while (next_ < lines_.size() && pendingInterrupts_.empty()) {
    // Called at every pass of message processing (millions of times while a
    // large graph is drawn): an answer at the head is recognised once.
    if (next_ == answerAtHead_) return;
    const ScriptLine& l = lines_[next_];
    static const char* deeds[] = {"continue", "interrupt", "expose", "close-status", "save",
                                  "console"};
    if (std::none_of(std::begin(deeds), std::end(deeds),
                     [&](const char* d) { return l.verb == d; })) {
      // The cache lets the early return above skip this scan on later passes until next_ moves.
      answerAtHead_ = next_;
      return;
    }
    auto w = words(l.rest);
    if (l.verb == "continue") {
      // The setting lasts until another continue line changes it.
      continueAuto_ = (w[0] == "auto");
    } else if (l.verb == "interrupt") {
      // Armed with its count, e.g. "interrupt 3 T" has remaining 3. Because the loop condition
      // stops on an armed interrupt, lines after it wait until it fires.
      pendingInterrupts_.push_back({std::stol(w[0]), w[1][0], l.number});
    } else if (l.verb == "expose") {
      immediateDeeds_.push_back({Deed::Kind::Expose, ' ', std::stoi(w[0]), {}, l.number});
    } else if (l.verb == "close-status") {
      immediateDeeds_.push_back({Deed::Kind::CloseStatus, ' ', 0, {}, l.number});
    } else if (l.verb == "save") {
      std::size_t sp = l.rest.find(' ');
      // "save 2 out/g.bmp" gives window 2 and path "out/g.bmp".
      immediateDeeds_.push_back(
          {Deed::Kind::SaveGraphic, ' ', std::stoi(w[0]), l.rest.substr(sp + 1), l.number});
    } else if (l.verb == "console") {
      // The console number goes in window and the menu item (save, print or close) in path.
      immediateDeeds_.push_back({Deed::Kind::Console, ' ', consoleNumber(w[0]), w[1], l.number});
    } else {
      return;
    }
    // The cursor moves only past deed and setting lines; answer lines are consumed by answerFor.
    ++next_;
  }
}

std::vector<Deed> ScriptedUser::deedsDue(PumpPoint point, bool picturesWhole) {
  // A stored transcript failure surfaces here, before any deed is handed out.
  throwTranscriptError();
  // A script acts at points every run passes alike.
  if (point == PumpPoint::Integration) return {};
  takeHeadSettings();
  std::vector<Deed> due;
  // This is the common fast return when nothing has been armed.
  if (immediateDeeds_.empty() && pendingInterrupts_.empty()) return due;
  if (picturesWhole) {
    due.swap(immediateDeeds_);
  } else {
    auto onPicture = [](const Deed& d) {
      return d.kind == Deed::Kind::Expose || d.kind == Deed::Kind::SaveGraphic;
    };
    // Deeds are split at the first picture deed so that order is kept. The queue [close-status,
    // expose 1, console ...] gives only close-status while a drawing is half done.
    const auto stop = std::find_if(immediateDeeds_.begin(), immediateDeeds_.end(), onPicture);
    due.assign(immediateDeeds_.begin(), stop);
    immediateDeeds_.erase(immediateDeeds_.begin(), stop);
  }
  // Interrupt counts drop only at activation points. "interrupt 3 T" fires at the third activation
  // after it was armed, and the lines after it are read at the next call.
  if (point == PumpPoint::Activation) {
    for (auto it = pendingInterrupts_.begin(); it != pendingInterrupts_.end();) {
      if (--it->remaining <= 0) {
        due.push_back({Deed::Kind::Interrupt, it->option, 0, {}, it->line});
        it = pendingInterrupts_.erase(it);
      } else {
        ++it;
      }
    }
  }
  return due;
}

void ScriptedUser::mismatch(const ScriptLine& line, const InteractionInfo& info,
                            const std::string& why) const {
  // The caption is quoted and the message added in parentheses, so the error shows which wait the
  // line missed.
  std::string wait = std::string(interactionName(info.kind));
  if (!info.caption.empty()) wait += " \"" + info.caption + "\"";
  if (!info.message.empty()) wait += " (" + info.message + ")";
  throw ScriptError(name_ + " line " + std::to_string(line.number) + ": \"" + line.text +
                    "\" does not fit the wait: " + wait + (why.empty() ? "" : ": " + why));
}

std::optional<Answer> ScriptedUser::answerFor(const InteractionInfo& info) {
  throwTranscriptError();
  takeHeadSettings();
  // With continue auto, a StatusOK wait passes at once, even ahead of an armed interrupt or an
  // answer line.
  if (info.kind == Interaction::StatusOK && continueAuto_) {
    Answer a;
    a.kind = Answer::Kind::OK;
    return a;  // pressed at once, no line used
  }
  // This also returns nullopt while an interrupt is still counting, because the answer lines after
  // it belong after it fires.
  if (next_ >= lines_.size() || !pendingInterrupts_.empty()) return std::nullopt;
  const ScriptLine& l = lines_[next_];
  Answer a;
  a.line = l.number;
  a.fromScript = true;
  auto fits = [&](bool ok, const std::string& why = "") {
    if (!ok) mismatch(l, info, why);
  };
  using K = Interaction;
  const std::string& v = l.verb;
  switch (info.kind) {
    case K::StatusOK:
      fits(v == "ok");
      a.kind = Answer::Kind::OK;
      break;
    case K::RunningOption:
      // mismatch never returns, so this case does not fall into MessageBox.
      mismatch(l, info, "the running options are chosen by an interrupt line");
    case K::MessageBox:
      // Each verb must match the buttons the box actually has.
      if (v == "ok") {
        fits(info.buttons == MessageButtons::OK, "this box has no OK button");
        a.kind = Answer::Kind::OK;
      } else if (v == "yes" || v == "no") {
        fits(info.buttons == MessageButtons::YesNo, "this box has no Yes/No buttons");
        a.kind = v == "yes" ? Answer::Kind::Yes : Answer::Kind::No;
      } else if (v == "cancel" || v == "retry") {
        fits(info.buttons == MessageButtons::CancelRetry, "this box has no Cancel/Retry buttons");
        a.kind = v == "cancel" ? Answer::Kind::Cancel : Answer::Kind::Retry;
      } else {
        fits(false);
      }
      break;
    case K::InputBox:
      if (v == "ok") {
        a.kind = Answer::Kind::OK;
        // OK in an input box returns the shown default text, and cancel carries it too.
        a.text = info.defaultText;
      } else if (v == "input") {
        a.kind = Answer::Kind::Input;
        a.text = l.rest;
      } else if (v == "cancel") {
        a.kind = Answer::Kind::Cancel;
        a.text = info.defaultText;
      } else {
        fits(false);
      }
      break;
    case K::PopupMenu: {
      fits(v == "menu");
      a.kind = Answer::Kind::Menu;
      // The code was validated at parse time, so the conversion cannot fail. An empty codes list
      // accepts any code.
      a.code = std::stoi(words(l.rest)[0]);
      if (!info.codes.empty())
        fits(std::find(info.codes.begin(), info.codes.end(), a.code) != info.codes.end(),
             "no item with code " + std::to_string(a.code) + " can be picked");
      break;
    }
    case K::OpenFile:
    case K::SaveFile:
      if (v == "cancel") {
        a.kind = Answer::Kind::Cancel;
      } else {
        fits(v == "file");
        a.kind = Answer::Kind::File;
        a.text = l.rest;
      }
      break;
    case K::Color:
      if (v == "cancel") {
        a.kind = Answer::Kind::Cancel;
      } else {
        fits(v == "color");
        auto w = words(l.rest);
        a.kind = Answer::Kind::Color;
        // All three components were checked to be 0..255 at parse time.
        a.colour = RGB(std::stoi(w[0]), std::stoi(w[1]), std::stoi(w[2]));
      }
      break;
    case K::Print:
      if (v == "cancel") {
        a.kind = Answer::Kind::Cancel;
      } else {
        fits(v == "print");
        a.kind = Answer::Kind::Print;
        a.text = l.rest;
      }
      break;
    case K::GraphicsDialog:
      fits(v == "dialog");
      a.kind = Answer::Kind::Dialog;
      a.text = l.rest;
      break;
  }
  // The cursor advances only after a match; a mismatch throws without consuming the line.
  ++next_;
  return a;
}

Answer ScriptedUser::defaultAnswer(const InteractionInfo& info) {
  Answer a;
  switch (info.kind) {
    case Interaction::StatusOK:
      a.kind = Answer::Kind::OK;
      break;
    case Interaction::MessageBox:
      // A Yes/No box defaults to Yes, and any box other than OK or Yes/No defaults to Cancel.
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
    case Interaction::Print:
      a.kind = Answer::Kind::Cancel;
      break;
    case Interaction::PopupMenu:
    case Interaction::RunningOption:
    case Interaction::GraphicsDialog: {
      std::string wait = interactionName(info.kind);
      if (!info.caption.empty()) wait += " \"" + info.caption + "\"";
      // These waits have no safe default, so running out of script here ends the run.
      throw ScriptError("the script ran out while the program waits at a " + wait +
                        ", which has no default answer");
    }
  }
  return a;
}

// Most answers print in the script's own verb form, so a transcript's answer column reads like
// script lines.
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
      // The low byte is printed first, then bits 8–15, then bits 16–23: 0x00FF8040 gives "color 64
      // 128 255".
      return "color " + std::to_string(a.colour & 0xFF) + " " +
             std::to_string((a.colour >> 8) & 0xFF) + " " + std::to_string((a.colour >> 16) & 0xFF);
    case Answer::Kind::Print: return "print " + a.text;
    case Answer::Kind::Option: return std::string("option ") + a.option;
    case Answer::Kind::Dialog: return "dialog " + a.text;
  }
  return "?";
}

void ScriptedUser::record(const InteractionInfo& info, const Answer& answer) {
  if (!transcript_ && !transcriptFile_.IsOpen()) return;
  // fromScript is tested first. A StatusOK passed by continue auto is tagged "auto", and anything
  // else not from the script or a person is tagged "default".
  std::string how = answer.fromScript ? "line " + std::to_string(answer.line)
                    : answer.byPerson                                        ? "person"
                    : (info.kind == Interaction::StatusOK && continueAuto_) ? "auto"
                                                                             : "default";
  // Six tab-separated columns: interaction, caption, message, default text, answer and source,
  // with every text field escaped.
  writeTranscript(std::string(interactionName(info.kind)) + '\t' + field(info.caption) + '\t' +
                  field(info.message) + '\t' + field(info.defaultText) + '\t' +
                  field(describeAnswer(answer)) + '\t' + how + '\n');
}

}  // namespace tarven

namespace tarven {

void ScriptedUser::recordDeed(const Deed& deed) {
  if (!transcript_ && !transcriptFile_.IsOpen()) return;
  std::string what;
  switch (deed.kind) {
    case Deed::Kind::Interrupt: what = std::string("interrupt ") + deed.option; break;
    case Deed::Kind::Expose: what = "expose " + std::to_string(deed.window); break;
    case Deed::Kind::CloseStatus: what = "close-status"; break;
    case Deed::Kind::SaveGraphic: what = "save " + std::to_string(deed.window) + " " + deed.path; break;
    case Deed::Kind::Console:
      // A console number outside 0..2 prints "?" instead of indexing past ConsoleNames.
      what = std::string("console ") +
             (deed.window >= 0 && deed.window < 3 ? ConsoleNames[deed.window] : "?") + " " +
             deed.path;
      break;
  }
  // Same six columns as record: "deed" first, three empty fields, then the deed and the script
  // line that armed it.
  writeTranscript("deed\t\t\t\t" + field(what) + "\tline " + std::to_string(deed.line) + '\n');
}

}  // namespace tarven
