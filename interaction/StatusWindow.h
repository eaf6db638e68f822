#pragma once
// The status window (clock, replication, message line, OK and Interrupt) and
// the running-options window behind Interrupt.

#include <cstdint>
#include <string>

#include "base/StateRegistry.h"

namespace tarven {

struct StatusWindowState {
  bool OKPressed = false;
  // The running option chosen behind Interrupt, not yet acted on.
  char PendingOption = ' ';
  // The trace is being shown: only "Suspend Trace" and "Go To Menu" can be
  // chosen.
  bool TraceShown = false;
  // The running-options window's own field: ' ' while waiting for a choice.
  char Option = ' ';
  // The caption of the status window and the start of the consoles' ones;
  // `main` makes it from the program's name (ProgramTitleFromPath).
  std::string ProgramTitle = "Predprey";
};

inline StatusWindowState StatusWindow;
inline const StateRegistration StatusWindowReset{StateLevel::Interaction, "StatusWindowState",
                                                 [] { StatusWindow = {}; }};

inline bool& OKPressed = StatusWindow.OKPressed;
inline char& PendingOption = StatusWindow.PendingOption;
inline bool& TraceShown = StatusWindow.TraceShown;
inline char& Option = StatusWindow.Option;
inline std::string& ProgramTitle = StatusWindow.ProgramTitle;

// The program title: the executable's file name without its directory and
// without everything from its first dot, first character kept, the rest in
// lower case.
std::string ProgramTitleFromPath(const std::string& path);

void CreateStatusWindows();
// Creates the windows, waits for OK, then shows "0.0" as the time.
void StatusStart();
void WaitForOK();
void ShowStatus(const std::string& text);
void ShowContinue();
void EnableInterrupt(bool on);
void ShowClock(std::int32_t replication, double time);
// Takes the pending running option; false when none.
bool PollRunningOption(char& option);
// The run control switched the trace on: "Activate Trace" selected.
void SelectActivateTrace();

// Handlers the platform calls.
void FinPresenta();
void Interrumpe();
void Cancelar();
void OptionSelected(char option);

// Installs the handlers above in the platform.
void InstallStatusHandlers();

}  // namespace tarven
