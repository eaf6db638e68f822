/*
 * Keeps the run's future event list as a singly linked list headed by FEL, ordered by time with
 * equal times in scheduling order, and writes to the trace file when TraceOn is set. ScheduleEvent
 * inserts a notice, NextEvent takes the first unblocked one and advances the clock, ShowFEL lists
 * the whole list, and ClearFEL empties it. Removed notices go onto freeNotices, and newNotice
 * reuses them before allocating.
 */
#include "kernel/EventList.h"

#include "kernel/ModelDefinition.h"
#include "kernel/SimState.h"
#include "kernel/Termination.h"
#include "kernel/TextFormat.h"
#include "windows/OutputFiles.h"
#include "windows/StatusWindow.h"

namespace tarven {

namespace {

// Notices are recycled: a continuous model schedules one per event, and the
// list never holds more than a few.
EventNotice* freeNotices = nullptr;

EventNotice* newNotice() {
  if (freeNotices) {
    EventNotice* n = freeNotices;
    freeNotices = n->Next;
    *n = EventNotice{};
    return n;
  }
  return new EventNotice{};
}

void releaseNotice(EventNotice* n) {
  n->Next = freeNotices;
  freeNotices = n;
}

std::string nodeName(std::uint16_t node) {
  // Names come from the model only for node numbers 1 to NodeCount; any other number, or no model,
  // gives "?".
  if (Model && node >= 1 && node <= Model->NodeCount()) return Model->node(node).name;
  return "?";
}

}  // namespace

void ScheduleEvent(std::uint16_t node, std::uint16_t instance, std::uint8_t value, double time,
                   bool blocked) {
  if (TraceOn) {
    TraceFile.WriteLn("ADD TO FEL EV " + FormatInt(node) + " IEV " + FormatInt(instance) +
                      " TIME " + FormatFixed(time, 10, 3));
  }
  EventNotice* n = newNotice();
  n->T = time;
  n->NODE = node;
  n->IND = instance;
  n->EVP = value;
  n->BLOCKED = blocked;
  n->Next = nullptr;
  // The new notice becomes the head only when the head is strictly later, so a notice with an
  // equal time goes behind it.
  if (!FEL || FEL->T > time) {
    n->Next = FEL;
    FEL = n;
    return;
  }
  // The walk stops before the first strictly later notice. With times 1, 2, 2, 3, a new notice at
  // 2 goes after both existing 2s.
  EventNotice* p = FEL;
  while (p->Next && !(p->Next->T > time)) p = p->Next;
  n->Next = p->Next;
  p->Next = n;
}

void NextEvent() {
  if (!FEL) ExecutionError("Empty FEL");
  EventNotice* prev = nullptr;
  EventNotice* n = FEL;
  // Blocked notices are skipped and stay in place.
  while (n && n->BLOCKED) {
    prev = n;
    n = n->Next;
  }
  if (!n)
    ExecutionError("every notice on the future event list is blocked; no event can be taken");
  // The clock never moves back. A notice at 4.0 taken when TIME is 5.0 leaves TIME at 5.0.
  if (!(n->T < TIME)) TIME = n->T;
  EV = n->NODE;
  IEV = n->IND;
  EVP = n->EVP;
  if (prev) prev->Next = n->Next;
  else FEL = n->Next;
  releaseNotice(n);
  if (TraceOn) {
    TraceFile.WriteLn("EVENT  " + FormatInt(EV, 3) + "  IEV " + FormatInt(IEV, 3) +
                      "  " + std::string(18, '*') + std::string(14, '>') +
                      std::string(9, ' ') + " TIME " +
                      FormatFixed(TIME, 9, 3));
  }
  ShowClock(Replication, TIME);
}

void ShowFEL() {
  // With no trace running, the listing goes into a freshly emptied $CON2, which is closed and
  // shown at the end. During a trace, the listing is added to the open trace file.
  if (!TraceOn) {
    TraceFile.Assign("$CON2");
    TraceFile.Rewrite();
    TraceFileName = "$CON2";
  }
  TraceFile.WriteLn();
  TraceFile.WriteLn("Future Event List at Time" + FormatFixed(TIME, 8, 3));
  if (!FEL) TraceFile.WriteLn("Future Event List Empty");
  for (EventNotice* n = FEL; n; n = n->Next) {
    std::string line = "NODE " + PadLeft(nodeName(n->NODE), 12) + "     T " +
                       FormatFixed(n->T, 8, 3) + "  IND  " + FormatInt(n->IND, 4) +
                       "  EVP    " + FormatInt(n->EVP, 4);
    if (n->BLOCKED) line += "  BLOCKED";
    TraceFile.WriteLn(line);
  }
  TraceFile.WriteLn();
  if (!TraceOn) {
    TraceFile.Close();
    ShowTraceOutput(TraceFileName);
  }
}

// Every notice goes onto the free list for reuse; none is deleted here.
void ClearFEL() {
  while (FEL) {
    EventNotice* n = FEL;
    FEL = n->Next;
    releaseNotice(n);
  }
}

int FELSize() {
  int count = 0;
  for (EventNotice* n = FEL; n; n = n->Next) ++count;
  return count;
}

}  // namespace tarven
