#pragma once
// Room kept aside for the end of a run that memory cut short.
//
// When memory runs out, the allocation that failed is the program's own and
// is handled (a graph keeps the points it has, the run ends with "Out of
// memory at time T"), but what comes next (the message's box, a label drawn
// by the window system's text layout, which does not survive a failed
// allocation) needs a little memory too. Room taken at start is given back
// the moment memory is found short, so that those steps find it.
//
// The room is kept in a few parts: a library whose allocation fails in the
// middle of its work (it would crash on the null pointer) gets one part to
// finish with, and the run then ends at its next point of message
// processing, with the rest left for the ending itself.

#include <csignal>
#include <cstddef>

#include "base/StateRegistry.h"

namespace tarven {

// Takes `bytes` aside, once, in MemoryReserveParts parts; nothing when they
// cannot be had.
void KeepMemoryReserve(std::size_t bytes) noexcept;
// Gives one part back; false when none is left.
bool ReleaseMemoryReservePart() noexcept;
// Gives the whole room back; nothing when it is given back already.
void ReleaseMemoryReserve() noexcept;
// Whether room was taken aside at all (false until start-up is done).
bool MemoryReserveKept() noexcept;

inline constexpr int MemoryReserveParts = 4;

// Allocations made while this is above 0 are the caller's to handle: a
// failure reaches it as std::bad_alloc (or a null pointer) and takes nothing
// from the room kept aside.
inline int AllocationFailureHandledHere = 0;

struct CallerHandlesAllocationFailure {
  CallerHandlesAllocationFailure() { ++AllocationFailureHandledHere; }
  ~CallerHandlesAllocationFailure() { --AllocationFailureHandledHere; }
  CallerHandlesAllocationFailure(const CallerHandlesAllocationFailure&) = delete;
  CallerHandlesAllocationFailure& operator=(const CallerHandlesAllocationFailure&) = delete;
};

// Set when memory ran short where nobody could be told (inside a library):
// the run ends at the next point of message processing (MemoryRanOut).
inline volatile std::sig_atomic_t MemoryRanShort = 0;
inline const StateRegistration MemoryRanShortReset{StateLevel::Base, "MemoryRanShort",
                                                   [] { MemoryRanShort = 0; }};

// Thrown at a point of message processing after memory ran short; ends the
// run as "Out of memory at time T".
struct MemoryRanOut {};

}  // namespace tarven
