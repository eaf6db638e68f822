#pragma once
// What a person at the display does, written to the transcript in the form
// in which a replay does it again, and at the place where it does it.
//
// A frontend only reports what happened on its windows (PersonEvents).
// Which line that makes and where it goes is decided here, once, whatever
// frontend reports.

#include <string>
#include <vector>

#include "platform/script/ScriptedUser.h"

namespace tarven {

class PersonRecorder final : public PersonEvents {
 public:
  explicit PersonRecorder(ScriptedUser& user) : user_(user) {}

  // A wait the person answered.
  void answered(const InteractionInfo& info, Answer answer) override;
  // A deed the person did now, written where the run is.
  void did(Deed deed) override;
  using PersonEvents::did;

  // Interrupt clicked; the running options then open.
  void interruptClicked() override;
  // The running options closed with their close box, unanswered.
  void optionsClosed() override;
  // A choice in the running options: 'T', 'U' or 'M'.
  void optionChosen(char option) override;
  // The run's poll after a node activation: the place where a choice made
  // during the run takes effect, and so where it is written.
  void activationPolled() override {
    if (option_ != ' ') writeInterrupt();
  }
  // A choice made during the run that no poll has taken yet.
  bool choiceWaiting() const override { return option_ != ' '; }

  // The commands of one round of the graphics dialog, in their order.
  void dialogRound(const std::vector<std::string>& commands) override;

 private:
  void writeInterrupt();
  // An Interrupt answered at a wait (the run held by an earlier one, or no
  // run's poll below): a choice, or 'X' for the close box.
  void writeInterruptAtWait(char option);
  void writeOption(char option);

  ScriptedUser& user_;
  char option_ = ' ';  // chosen during the run, not yet taken by a poll
  // An Interrupt whose running options are open and not yet answered; and a
  // run held after the person closed them with their close box (what the
  // person does next is done at that wait).
  bool interrupting_ = false;
  bool held_ = false;
};

}  // namespace tarven
