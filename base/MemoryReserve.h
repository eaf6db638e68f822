#pragma once
// Room kept aside for the end of a run that memory cut short.
//
// When memory runs out, the allocation that failed is the program's own and
// is handled (a graph keeps the points it has, the run ends with "Out of
// memory at time T"), but what comes next (the message's box, a label drawn
// by the window system's text layout, which does not survive a failed
// allocation) needs a little memory too. A block taken at start is given
// back the moment memory is found short, so that those steps find room.

#include <cstddef>

namespace tarven {

// Takes `bytes` aside, once; nothing when they cannot be had.
void KeepMemoryReserve(std::size_t bytes) noexcept;
// Gives the room back; nothing when it is given back already.
void ReleaseMemoryReserve() noexcept;

}  // namespace tarven
