#pragma once
// The program's spine: the entry sequence, the main event loop and the rules
// by which a node is activated for an event.

#include <cstdint>
#include <string>
#include <vector>

namespace tarven {

// Runs the entry sequence and the main loop until the program ends. Ends by
// throwing ProgramEnd (normal end included) or an error.
[[noreturn]] void RunProgram(const std::vector<std::string>& args);

// The main loop after the entry sequence: the menus or the basic experiment,
// then the run, until the program ends.
[[noreturn]] void MainLoop();

// Activates the nodes for the event just taken (EV, IEV): every node once by
// the rule of its type letter, cyclically from the event's node; the whole
// scan again, with the event no longer active, while a node procedure clears
// ScanDone. ENDSIMUL stops it; QuitNow ends the program and RunMenuRequest
// shows the run menu after a node's instances.
void ScanNodes();
void TryActivate(std::int32_t node);
void ActivateNode(std::int32_t node);
void ResetRun();
// MenuMode from the command line: false when the first parameter carries the
// /so switch.
void ReadCommandLine(const std::vector<std::string>& args);
// Whether `parameter`, as the first one, carries the /so switch.
bool CarriesDirectRunSwitch(const std::string& parameter);

// Closes all graphics and ends the program normally.
[[noreturn]] void EndProgram();

}  // namespace tarven
