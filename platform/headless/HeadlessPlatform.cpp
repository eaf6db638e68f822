#include "platform/headless/HeadlessPlatform.h"

#include <stdexcept>

#include "base/TextFormat.h"
#include "platform/DrawingScope.h"

namespace tarven {

HeadlessPlatform::HeadlessPlatform(std::unique_ptr<ScriptedUser> user)
    : user_(user ? std::move(user) : std::make_unique<ScriptedUser>()) {}

Answer HeadlessPlatform::answer(const InteractionInfo& info) {
  performDeeds(PumpPoint::Other);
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
  std::optional<Answer> a = user_->answerFor(info);
  Answer given = a ? *a : ScriptedUser::defaultAnswer(info);
  user_->record(info, given);
  return given;
}

void HeadlessPlatform::performDeeds(PumpPoint point) {
  // A deed's own waits (the running-options choice after Interrupt) must not
  // start further deeds underneath it.
  if (performingDeeds_ || user_->nothingDue()) return;
  performingDeeds_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{performingDeeds_};
  for (const Deed& deed : user_->deedsDue(point, point != PumpPoint::Drawing && PicturesWhole())) {
    user_->recordDeed(deed);
    switch (deed.kind) {
      case Deed::Kind::Interrupt:
        if (!interruptEnabled_ || !statusOpen_) break;  // a disabled button takes no click
        pendingOption_ = deed.option;
        pendingOptionLine_ = deed.line;
        if (events_.interruptClicked) events_.interruptClicked();
        break;
      case Deed::Kind::Expose:
        graphics_.exposeNumber(deed.window);
        break;
      case Deed::Kind::CloseStatus:
        if (statusOpen_ && events_.statusClosed) events_.statusClosed();
        break;
      case Deed::Kind::SaveGraphic:
        graphics_.saveNumber(deed.window, deed.path);
        break;
      case Deed::Kind::Console:
        break;  // the consoles here have no menus to pick from
    }
  }
}

void HeadlessPlatform::pump(PumpPoint point) { performDeeds(point); }

void HeadlessPlatform::waitForEvents(WaitKind kind) {
  switch (kind) {
    case WaitKind::StatusOK: {
      InteractionInfo info{Interaction::StatusOK, statusCaption_, statusMessage_, "", {}, {}};
      if (!events_.okPressed)
        throw std::logic_error("a wait for OK began before the status window's handlers were installed");
      answer(info);
      events_.okPressed();
      break;
    }
    case WaitKind::RunningOption: {
      InteractionInfo info{Interaction::RunningOption, "Running options", "", "", {}, {}};
      if (pendingOption_ == ' ') ScriptedUser::defaultAnswer(info);  // throws: nobody chooses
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
      // The `dialog ...` line acts on the dialog's controls.
      const Answer a = answer(info);
      if (a.kind == Answer::Kind::Dialog) graphicsDialog_.perform(a, user_->name());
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

int HeadlessPlatform::popupMenu(int kind, const std::vector<PopupItem>& items, int, int) {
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
  console(id) = Console{caption, geometry, false, {}};
}

bool HeadlessPlatform::setConsoleText(ConsoleId id, const std::vector<std::string>& lines) {
  std::size_t total = 0;
  for (const auto& l : lines) total += l.size() + 1;
  if (total > consoleLimit) return false;
  console(id).lines = lines;
  return true;
}

int HeadlessPlatform::openGraphicWindow(int width, int height, const std::string& caption,
                                        int left, int top) {
  return graphics_.open(width, height, caption, left, top);
}

void HeadlessPlatform::closeGraphicWindow(int handle) { graphics_.close(handle); }

GraphicSurface& HeadlessPlatform::graphicSurface(int handle) { return graphics_.surface(handle); }

void HeadlessPlatform::setPaintHandler(int handle, std::function<void()> handler) {
  graphics_.setPaintHandler(handle, std::move(handler));
}

ConsoleGeometry HeadlessPlatform::graphicWindowGeometry(int handle) const {
  return graphics_.geometry(handle);
}

}  // namespace tarven
