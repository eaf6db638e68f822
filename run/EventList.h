#pragma once
// The run time's operations on the future event list (FEL, kernel/SimState.h):
// scheduling and taking notices as the trace records them and the status
// window's clock shows them.

#include <cstdint>

namespace tarven {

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
