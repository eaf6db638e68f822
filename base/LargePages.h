#pragma once
// The heap on the system's large pages where it offers them on request.
//
// A first touch of a fresh page costs a trap into the system and a page
// zeroed: on a virtual machine some microseconds each, which a short run
// (a batch run's pictures, a long run's stored points) paid hundreds or
// thousands of times, more than all of its drawing. On a large page (2 MB)
// one trap serves 512 small ones. The memory a run uses grows by at most
// the unused part of its last large page.

namespace tarven {

// Call once, early in `main`, before the run allocates what it draws and
// keeps. Does nothing where the system has no large pages for the asking
// (transparent huge pages "never"), or when it cannot.
void PutHeapOnLargePages() noexcept;

}  // namespace tarven
