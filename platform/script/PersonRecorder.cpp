#include "platform/script/PersonRecorder.h"

namespace tarven {

void PersonRecorder::answered(const InteractionInfo& info, Answer answer) {
  answer.byPerson = true;
  user_.record(info, answer);
}

void PersonRecorder::did(Deed deed) {
  deed.line = 0;
  user_.recordDeed(deed);
}

void PersonRecorder::interruptClicked() {
  if (!held_) interrupting_ = true;
}

void PersonRecorder::optionsClosed() {
  if (held_) {
    writeInterruptAtWait('X');
  } else if (interrupting_ && option_ == ' ') {
    // Closed unanswered: the run stays held in the wait of this Interrupt,
    // and what the person does next is done at that wait.
    option_ = 'X';
    writeInterrupt();
    held_ = true;
  }
}

void PersonRecorder::optionChosen(char option) {
  if (held_) {
    writeInterruptAtWait(option);
    held_ = false;
  } else if (user_.atWaitOnly()) {
    // Chosen while the program waits (for OK, say): no run's poll is to
    // come before another Interrupt may follow at this same wait, so it is
    // written now, at the wait, where a replay clicks it too.
    interrupting_ = false;
    writeInterruptAtWait(option);
  } else {
    option_ = option;
  }
}

void PersonRecorder::writeInterrupt() {
  interrupting_ = false;
  Deed d;
  d.kind = Deed::Kind::Interrupt;
  d.option = option_;
  did(d);
  // The close box is no choice: no running-options line.
  if (option_ != 'X') writeOption(option_);
  option_ = ' ';
}

void PersonRecorder::writeInterruptAtWait(char option) {
  Deed d;
  d.kind = Deed::Kind::Interrupt;
  d.option = option;
  d.placed = true;
  did(d);
  if (option != 'X') writeOption(option);
}

void PersonRecorder::writeOption(char option) {
  Answer a;
  a.kind = Answer::Kind::Option;
  a.option = option;
  answered({Interaction::RunningOption, "Running options", "", "", {}, {}}, a);
}

void PersonRecorder::dialogRound(const std::vector<std::string>& commands) {
  for (std::size_t i = 0; i < commands.size(); ++i) {
    // One round of the dialog's wait took them all: a replay does them in
    // one round too.
    const bool more = i + 1 < commands.size();
    Answer a;
    a.kind = Answer::Kind::Dialog;
    a.text = commands[i];
    answered(
        {Interaction::GraphicsDialog, "Graphics dialog", more ? "with the next" : "", "", {}, {}},
        a);
  }
}

}  // namespace tarven
