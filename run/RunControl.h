#pragma once
// Run control: the main menu before and between runs, the run menu during a
// run, replications, additional time, the trace, and the reaction to the
// status window's Interrupt after every node activation.

namespace tarven {

void BasicExperiment();
void MainMenu();
void RunMenu();
void CheckInterrupt();
void TraceStart();

}  // namespace tarven
