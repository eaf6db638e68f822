/*
 * Wraps the future event list FEL with tracing and error reporting. ScheduleEvent adds a notice;
 * NextEvent takes the first unblocked notice and makes it the current event by setting TIME, EV,
 * IEV and EVP. ShowFEL writes a listing of every notice in list order. The main loop calls ShowFEL
 * before each NextEvent while the trace is on.
 */
#include "run/EventList.h"

#include "base/Assert.h"
#include "base/TextFormat.h"
#include "interaction/Dialogs.h"
#include "interaction/OutputFiles.h"
#include "interaction/StatusWindow.h"
#include "kernel/ModelDefinition.h"
#include "kernel/SimState.h"

namespace tarven {

namespace {

std::string nodeName(std::uint16_t node) {
  // Node numbers are 1-based; with no model or an out-of-range number the name is "?".
  if (Model && node >= 1 && node <= Model->NodeCount()) return Model->node(node).name;
  return "?";
}

// The trace's lines, apart from the operations that write them: with the
// trace off (nearly every event) those keep no frame for the texts.
[[gnu::cold, gnu::noinline]] void traceScheduled(std::uint16_t node, std::uint16_t instance,
                                                 double time) {
  TraceFile.WriteLn("ADD TO FEL EV " + FormatInt(node) + " IEV " + FormatInt(instance) + " TIME " +
                    FormatFixed(time, 10, 3));
}

[[gnu::cold, gnu::noinline]] void traceTaken() {
  TraceFile.WriteLn("EVENT  " + FormatInt(EV, 3) + "  IEV " + FormatInt(IEV, 3) + "  " +
                    std::string(18, '*') + std::string(14, '>') + std::string(9, ' ') + " TIME " +
                    FormatFixed(TIME, 9, 3));
}

}  // namespace

void ScheduleEvent(std::uint16_t node, std::uint16_t instance, std::uint8_t value, double time,
                   bool blocked) {
  if (TraceOn) traceScheduled(node, instance, time);
  FEL.schedule(time, node, instance, value, blocked);
}

void NextEvent() {
  // An empty list and a list that holds only blocked notices are reported with different messages.
  if (FEL.empty()) ExecutionError("Empty FEL");
  const std::optional<EventNotice> n = FEL.takeFirstUnblocked();
  if (!n) ExecutionError("every notice on the future event list is blocked; no event can be taken");
  const double before = TIME;
  // A notice scheduled before the clock (a model's rounding) is taken at the
  // clock's time: the clock never goes back.
  if (!(n->T < TIME)) TIME = n->T;
  TARVEN_ASSERT(!(TIME < before), "the clock never goes back");
  EV = n->NODE;
  IEV = n->IND;
  EVP = n->EVP;
  if (TraceOn) traceTaken();
  ShowClock(Replication, TIME);
}

void ShowFEL() {
  // With the trace off, the trace file is opened just for this listing, then closed and shown.
  // With the trace on, the listing goes into the running trace.
  if (!TraceOn) {
    TraceFile.Assign("$CON2");
    TraceFile.Rewrite();
    TraceFileName = "$CON2";
  }
  TraceFile.WriteLn();
  TraceFile.WriteLn("Future Event List at Time" + FormatFixed(TIME, 8, 3));
  if (FEL.empty()) TraceFile.WriteLn("Future Event List Empty");
  // Follows the Next links from the head, so lines appear in the list's own order.
  for (const EventNotice* n = FEL.head(); n; n = n->Next) {
    std::string line = "NODE " + PadLeft(nodeName(n->NODE), 12) + "     T " +
                       FormatFixed(n->T, 8, 3) + "  IND  " + FormatInt(n->IND, 4) + "  EVP    " +
                       FormatInt(n->EVP, 4);
    // Blocked notices are listed too, marked so that they can be told apart.
    if (n->BLOCKED) line += "  BLOCKED";
    TraceFile.WriteLn(line);
  }
  TraceFile.WriteLn();
  if (!TraceOn) {
    TraceFile.Close();
    ShowTraceOutput(TraceFileName);
  }
}

void ClearFEL() { FEL.clear(); }

int FELSize() { return FEL.size(); }

}  // namespace tarven
