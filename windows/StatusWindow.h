#pragma once
// The status window (clock, replication, message line, OK and Interrupt) and
// the running-options window behind Interrupt.

#include <cstdint>
#include <string>

namespace tarven {

inline bool OKPressed = false;
inline char PendingOption = ' ';
inline bool TraceShown = false;
// The running-options window's own field: ' ' while waiting for a choice.
inline char Option = ' ';

// The program title: the executable's file name without its directory and
// without everything from its first dot, first character kept, the rest in
// lower case.
std::string ProgramTitleFromPath(const std::string& path);
inline std::string ProgramTitle = "Predprey";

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

void ResetStatusState();

}  // namespace tarven
