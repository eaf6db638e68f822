#pragma once
// The future event list: one notice per scheduled activation of a node
// instance, in non-decreasing order of time; equal times in the order of
// scheduling.

#include <cstdint>

#include "kernel/EventQueue.h"

namespace tarven {

// The future event list of the run.
inline EventQueue FEL;

void ScheduleEvent(std::uint16_t node, std::uint16_t instance, std::uint8_t value, double time,
                   bool blocked);
// Takes the first unblocked notice, advances TIME (never backwards), sets EV,
// IEV, EVP and shows the clock.
void NextEvent();
// Writes the listing of the whole list to the trace file.
void ShowFEL();
// Discards every notice.
void ClearFEL();
// Number of notices on the list.
int FELSize();

}  // namespace tarven
