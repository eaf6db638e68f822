#include "platform/headless/HeadlessPlatform.h"

#include <csignal>
#include <stdexcept>

#include "base/FileIO.h"
#include "base/TextFormat.h"
#include "platform/DrawingScope.h"

namespace tarven {

HeadlessPlatform::HeadlessPlatform(std::unique_ptr<UserScript> user) : user_(std::move(user)) {
  if (!user_) throw std::invalid_argument("a platform needs a user's script");
  asksWindowSystem_ = false;
  // A session replayed from its transcript had a screen of its own: the
  // graphs' windows take their sizes from it.
  if (const auto screen = user_->screenSize()) setScreenSize(screen->first, screen->second);
}

void HeadlessPlatform::settleDeeds() {
  // A deed done at a wait may bring the next to the head of the script
  // (after the dialog it answered): all that are due at this wait are done.
  while (performDeeds(PumpPoint::Wait) && !(events_.endRequested && events_.endRequested())) {
  }
}

Answer HeadlessPlatform::answer(const InteractionInfo& info) {
  settleDeeds();
  if (events_.endRequested && events_.endRequested()) {
    // A deed closed the status window: the program ends as soon as the
    // waiting code looks, and this wait takes no answer from the script.
    Answer none;
    none.kind = info.kind == Interaction::MessageBox && info.buttons != MessageButtons::OK
                    ? Answer::Kind::Cancel
                    : Answer::Kind::OK;
    none.text = info.defaultText;
    return none;
  }
  // Whatever the program wrote is on disk before it waits for the user.
  OutputFile::FlushAll();
  std::optional<Answer> a = user_->answerFor(info);
  Answer given = a ? *a : user_->defaultFor(info);
  user_->record(info, given);
  return given;
}

bool HeadlessPlatform::performDeeds(PumpPoint point) {
  PassScope pass(*user_, point);
  // A deed's own waits (the running-options choice after Interrupt) must not
  // start further deeds underneath it.
  if (performingDeeds_ || user_->nothingDue()) return false;
  performingDeeds_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{performingDeeds_};
  const std::vector<Deed> due =
      user_->deedsDue(point, point != PumpPoint::Drawing && PicturesWhole());
  for (const Deed& deed : due) {
    // A console pick is written when it is carried out, at the wait for OK.
    if (deed.kind != Deed::Kind::Console || deed.placed) user_->recordDeed(deed);
    switch (deed.kind) {
      case Deed::Kind::Interrupt:
        if (!interruptEnabled_ || !statusOpen_) break;  // a disabled button takes no click
        pendingOption_ = deed.option;
        pendingOptionLine_ = deed.line;
        if (events_.interruptClicked) events_.interruptClicked();
        break;
      case Deed::Kind::Expose: graphics_.exposeNumber(deed.window); break;
      case Deed::Kind::CloseStatus:
        if (statusOpen_ && events_.statusClosed) events_.statusClosed();
        break;
      case Deed::Kind::SaveGraphic: graphics_.saveNumber(deed.window, deed.path); break;
      case Deed::Kind::Console:
        // Picked at the next wait for OK, as on the real windows, unless the
        // script placed it.
        if (deed.placed) pickInConsole(deed);
        else consoleDeeds_.push_back(deed);
        break;
      case Deed::Kind::PressOk:
        if (statusOpen_ && events_.okPressed) {
          events_.okPressed();
          okPressedByDeed_ = true;
        }
        break;
      case Deed::Kind::ConsoleText:
        if (deed.window >= 0 && deed.window < 3)
          console(static_cast<ConsoleId>(deed.window)).lines = SplitConsoleText(deed.path);
        break;
      case Deed::Kind::Signal:
        // As the signal itself would: the program's handler takes it.
        signalled_ = true;
        std::raise(deed.window);
        break;
    }
  }
  return !due.empty();
}

void HeadlessPlatform::pickInConsole(const Deed& deed) {
  if (!deed.placed) user_->recordDeed(deed);
  const auto id = static_cast<ConsoleId>(deed.window);
  if (deed.path == "close") {
    console(id).visible = false;
  } else if (deed.path == "save") {
    const auto name = saveFileDialog("Save As");
    if (!name || name->empty()) return;
    std::string error;
    if (!WriteConsoleCopy(*name, console(id).lines, &error)) {
      NoteFailedOutput(IOError(*name, error));
      messageBox(MessageKind::Error, "Cannot save as \"" + *name + "\": " + error,
                 MessageButtons::OK);
    }
  } else {
    // The print dialog is answered; without a display nothing is printed.
    answer({Interaction::Print, "Print", console(id).caption, "", {}, {}});
  }
}

void HeadlessPlatform::pump(PumpPoint point) { pass(point); }

void HeadlessPlatform::programEnds(int status) {
  // A signal from outside ended the program where it last processed
  // messages: a replay of the transcript ends there too.
  if (signalled_ || user_->signalWritten() || !events_.endSignal) return;
  if (const int signal = events_.endSignal(); signal && status == 128 + signal) {
    Deed d;
    d.kind = Deed::Kind::Signal;
    d.window = signal;
    user_->recordDeed(d);
  }
}

void HeadlessPlatform::waitForEvents(WaitKind kind) {
  switch (kind) {
    case WaitKind::StatusOK: {
      if (!events_.okPressed)
        throw std::logic_error(
            "a wait for OK began before the status window's handlers were installed");
      // A console's Save As or Print takes the script's next lines (the file
      // or print dialog's answer), after which another deed may stand first.
      okPressedByDeed_ = false;
      for (;;) {
        settleDeeds();
        if (consoleDeeds_.empty() || (events_.endRequested && events_.endRequested())) break;
        std::vector<Deed> deeds;
        deeds.swap(consoleDeeds_);
        for (const Deed& d : deeds) pickInConsole(d);
      }
      // OK was pressed here by a deed: the wait is over without an answer.
      if (okPressedByDeed_) break;
      InteractionInfo info{Interaction::StatusOK, statusCaption_, statusMessage_, "", {}, {}};
      answer(info);
      events_.okPressed();
      break;
    }
    case WaitKind::RunningOption: {
      InteractionInfo info{Interaction::RunningOption, "Running options", "", "", {}, {}};
      if (pendingOption_ == 'X') {
        // Closed with its close box: the run stays held here, and the lines
        // after the interrupt are done at this wait.
        pendingOption_ = ' ';
        optionsVisible_ = false;
        break;
      }
      if (pendingOption_ == ' ') {
        // Held: the deeds of this wait (OK, another Interrupt) are done
        // here, though the Interrupt that began it is a deed too.
        const bool outer = performingDeeds_;
        performingDeeds_ = false;
        bool did = false;
        while (performDeeds(PumpPoint::Wait)) {
          did = true;
          if (events_.endRequested && events_.endRequested()) break;
        }
        performingDeeds_ = outer;
        if (did) break;
      }
      if (pendingOption_ == ' ') user_->defaultFor(info);  // throws: nobody chooses
      Answer a;
      a.kind = Answer::Kind::Option;
      a.option = pendingOption_;
      a.line = pendingOptionLine_;
      a.fromScript = true;
      const char option = pendingOption_;
      pendingOption_ = ' ';
      if (!runningOptionEnabled(option))
        throw ScriptError(user_->name() + " line " + std::to_string(a.line) +
                          ": the running option " + std::string(1, option) +
                          " cannot be clicked now (its button is disabled)");
      user_->record(info, a);
      if (!events_.optionChosen)
        throw std::logic_error("a running-options wait began before its handlers were installed");
      events_.optionChosen(option);
      break;
    }
    case WaitKind::GraphicsDialog: {
      InteractionInfo info{Interaction::GraphicsDialog, "Graphics dialog", "", "", {}, {}};
      // The `dialog ...` line acts on the dialog's controls; a person's round
      // written in a transcript is taken as one round.
      Answer a = answer(info);
      if (a.kind == Answer::Kind::Dialog) graphicsDialog_.perform(a, *user_);
      while (a.kind == Answer::Kind::Dialog && user_->sameRoundFollows()) {
        std::optional<Answer> next = user_->answerFor(info);
        if (!next) break;
        a = *next;
        user_->record(info, a);
        graphicsDialog_.perform(a, *user_);
      }
      break;
    }
  }
}

void HeadlessPlatform::createStatusWindows(const std::string& title) {
  statusCaption_ = title;
  statusOpen_ = true;
}

void HeadlessPlatform::setRunningOptionEnabled(char option, bool enabled) {
  optionEnabled_[option] = enabled;
}

bool HeadlessPlatform::runningOptionEnabled(char option) const {
  auto it = optionEnabled_.find(option);
  return it != optionEnabled_.end() && it->second;
}

void HeadlessPlatform::closeAllWindows() {
  graphics_.closeAll();
  for (auto& c : consoles_) c.visible = false;
  optionsVisible_ = false;
  statusOpen_ = false;
}

MessageResult HeadlessPlatform::messageBox(MessageKind kind, const std::string& text,
                                           MessageButtons buttons) {
  InteractionInfo info{Interaction::MessageBox, MessageCaption(kind), text, "", buttons, {}};
  switch (answer(info).kind) {
    case Answer::Kind::Yes: return MessageResult::Yes;
    case Answer::Kind::No: return MessageResult::No;
    case Answer::Kind::Cancel: return MessageResult::Cancel;
    case Answer::Kind::Retry: return MessageResult::Retry;
    default: return MessageResult::OK;
  }
}

std::string HeadlessPlatform::inputBox(const std::string& caption, const std::string& prompt,
                                       const std::string& defaultText) {
  InteractionInfo info{Interaction::InputBox, caption, prompt, defaultText, {}, {}};
  Answer a = answer(info);
  if (a.kind == Answer::Kind::Cancel) return defaultText;
  // The edit field takes at most 255 characters.
  return FirstChars(a.text, 255);
}

int HeadlessPlatform::popupMenu(PopupMenuKind kind, const std::vector<PopupItem>& items, int, int) {
  InteractionInfo info{Interaction::PopupMenu, PopupMenuName(kind), "", "", {}, {}};
  for (const auto& item : items) {
    if (!info.message.empty()) info.message += " | ";
    info.message += item.caption;
    if (item.enabled) info.codes.push_back(item.code);
  }
  return answer(info).code;
}

std::optional<std::string> HeadlessPlatform::openFileDialog(const std::string& caption) {
  Answer a = answer({Interaction::OpenFile, caption, "", "", {}, {}});
  if (a.kind != Answer::Kind::File) return std::nullopt;
  return a.text;
}

std::optional<std::string> HeadlessPlatform::saveFileDialog(const std::string& caption) {
  Answer a = answer({Interaction::SaveFile, caption, "", "", {}, {}});
  if (a.kind != Answer::Kind::File) return std::nullopt;
  return a.text;
}

std::optional<std::uint32_t> HeadlessPlatform::colorDialog(std::uint32_t) {
  Answer a = answer({Interaction::Color, "Color", "", "", {}, {}});
  if (a.kind != Answer::Kind::Color) return std::nullopt;
  return a.colour;
}

void HeadlessPlatform::createConsole(ConsoleId id, const std::string& caption,
                                     const ConsoleGeometry& geometry) {
  console(id) = Console{caption, geometry, false, {}, false};
}

bool HeadlessPlatform::setConsoleText(ConsoleId id, const std::vector<std::string>& lines) {
  std::size_t total = 0;
  for (const auto& l : lines) total += l.size() + 1;
  if (total > consoleLimit) return false;
  console(id).lines = lines;
  console(id).scrolledToEnd = false;
  return true;
}

}  // namespace tarven
