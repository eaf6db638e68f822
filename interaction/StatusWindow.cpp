/*
 * Drives the status window and the running-options window behind Interrupt through handlers the
 * platform calls. The run control waits on flags that those handlers set: FinPresenta sets
 * OKPressed and WaitForOK consumes it, and Interrumpe waits for a choice in Option and leaves it
 * in PendingOption, where PollRunningOption takes it once. Cancelar closes every window and sets
 * TerminateRequested, which also ends Interrumpe's wait. CreateStatusWindows installs the handlers
 * before it creates the windows.
 */
#include "interaction/StatusWindow.h"

#include <cctype>

#include "base/TextFormat.h"
#include "interaction/MessagePump.h"
#include "kernel/SimState.h"
#include "platform/Platform.h"

namespace tarven {

std::string ProgramTitleFromPath(const std::string& path) {
  std::string name = path;
  // Only '/' counts as a separator. For example, "/opt/run/PREDPREY.EXE" becomes "PREDPREY.EXE",
  // then "PREDPREY", and finally "Predprey".
  std::size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::size_t dot = name.find('.');
  if (dot != std::string::npos) name = name.substr(0, dot);
  // A path that ends in '/' or a name that starts with '.' leaves nothing, so the fixed title is
  // used.
  if (name.empty()) return "Tarven";
  for (std::size_t i = 1; i < name.size(); ++i)
    name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  return name;
}

void InstallStatusHandlers() {
  WindowEvents events;
  events.okPressed = [] { FinPresenta(); };
  events.interruptClicked = [] { Interrumpe(); };
  events.statusClosed = [] { Cancelar(); };
  events.optionChosen = [](char o) { OptionSelected(o); };
  events.endRequested = [] { return TerminateRequested != 0; };
  events.endSignal = [] { return static_cast<int>(TerminateSignal); };
  platform().setEvents(std::move(events));
  // A transcript says where the run was at each line, its clock included.
  SetRunClock([] { return TIME; });
  SetEndSignalFlag(&TerminateSignal);
}

void CreateStatusWindows() {
  InstallStatusHandlers();
  platform().status().createStatusWindows(ProgramTitle);
  platform().status().setStatusMessage("Start");
  platform().status().setInterruptEnabled(false);
  platform().status().setRunningOptionEnabled('T', true);
  platform().status().setRunningOptionEnabled('U', false);
  platform().status().setRunningOptionEnabled('M', true);
  // Clearing these flags means that no OK or option left over from earlier windows counts toward
  // the first wait.
  OKPressed = false;
  TraceShown = false;
  PendingOption = ' ';
}

void StatusStart() {
  CreateStatusWindows();
  WaitForOK();
  platform().status().setSimTime("0.0");
}

// Each round lets the platform deliver events until the OK handler sets the flag. Clearing it
// afterwards means the next wait needs a new press.
void WaitForOK() {
  while (!OKPressed) WaitRound(WaitKind::StatusOK);
  OKPressed = false;
}

// The call blocks until OK, so every message shown this way is acknowledged before the run goes
// on.
void ShowStatus(const std::string& text) {
  platform().status().setStatusMessage(text);
  WaitForOK();
}

void ShowContinue() { ShowStatus("Continue"); }

void EnableInterrupt(bool on) {
  platform().status().setInterruptEnabled(on);
  Pump(PumpPoint::Other);
}

void ShowClock(std::int32_t replication, double time) {
  Pump(PumpPoint::Clock);
  platform().status().setClock(replication, time);
}

// The pump lets a pending Interrupt click run Interrumpe first. A space means no option is
// pending, and taking the option resets it, so each choice is returned once.
bool PollRunningOption(char& option) {
  Pump(PumpPoint::Activation);
  if (PendingOption == ' ') return false;
  option = PendingOption;
  PendingOption = ' ';
  return true;
}

void SelectActivateTrace() { platform().status().selectRunningOption('T'); }

void FinPresenta() { OKPressed = true; }

// Setting Option to anything other than a space ends the wait loop in Interrumpe.
void OptionSelected(char option) {
  Option = option;
  platform().status().selectRunningOption(option);
}

void Interrumpe() {
  HandlerScope scope;
  Option = ' ';
  platform().status().showRunningOptions(true);
  // Only one of the two trace options is enabled: "T" while no trace is shown and "U" while one
  // is.
  platform().status().setRunningOptionEnabled('T', !TraceShown);
  platform().status().setRunningOptionEnabled('U', TraceShown);
  platform().status().setRunningOptionEnabled('M', true);
  // A nested Interrupt runs its own copy of this wait; the first choice made
  // ends both. An end of the program requested meanwhile ends it too: the
  // outermost pump then unwinds.
  while (Option == ' ' && !TerminateRequested) platform().waitForEvents(WaitKind::RunningOption);
  // On a requested end, no option becomes pending and the options window is left as it is.
  if (TerminateRequested) return;
  PendingOption = Option;
  // TraceShown follows the choice, so the next Interrupt offers the opposite trace option.
  if (Option == 'T') TraceShown = true;
  if (Option == 'U') TraceShown = false;
  platform().status().setRunningOptionEnabled('T', !TraceShown);
  platform().status().setRunningOptionEnabled('U', TraceShown);
  platform().status().showRunningOptions(false);
}

void Cancelar() {
  platform().closeAllWindows();
  TerminateRequested = 1;
}

}  // namespace tarven
