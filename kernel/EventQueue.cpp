/*
 * Implements EventQueue as a singly linked list from head_, plus a second list, free_, holding
 * unlinked notices that schedule reuses. Only release deletes notices. Moves hand over both lists,
 * and takeFirstUnblocked returns a copy of the notice while its node goes to free_.
 */
#include "kernel/EventQueue.h"

#include <utility>

#include "base/Assert.h"

namespace tarven {

EventQueue::EventQueue(EventQueue&& other) noexcept
    : head_(std::exchange(other.head_, nullptr)), free_(std::exchange(other.free_, nullptr)) {}

EventQueue& EventQueue::operator=(EventQueue&& other) noexcept {
  // Without this check, a self-move would delete the queue's own notices before taking them over.
  if (this != &other) {
    release();
    head_ = std::exchange(other.head_, nullptr);
    free_ = std::exchange(other.free_, nullptr);
  }
  return *this;
}

EventQueue::~EventQueue() { release(); }

void EventQueue::release() noexcept {
  clear();
  while (free_) {
    EventNotice* n = free_;
    free_ = n->Next;
    delete n;
  }
}

void EventQueue::schedule(double time, std::uint16_t node, std::uint16_t instance,
                          std::uint8_t value, bool blocked) {
  // A time that is not a number would compare false with every other and
  // break the order of the whole list.
  TARVEN_ASSERT(time == time, "an event's time is a number");
  // A notice is allocated only when the free list is empty.
  EventNotice* n = free_;
  if (n) free_ = n->Next;
  else n = new EventNotice;
  *n = EventNotice{time, node, instance, value, blocked, nullptr};
  // A strictly later head means the new notice goes first, and an equal time goes behind the head.
  if (!head_ || head_->T > time) {
    n->Next = head_;
    head_ = n;
    return;
  }
  EventNotice* p = head_;
  while (p->Next && !(p->Next->T > time)) p = p->Next;
  n->Next = p->Next;
  p->Next = n;
  // The checks are that the predecessor is not later and that the successor, if any, is strictly
  // later.
  TARVEN_ASSERT(!(p->T > time) && (!n->Next || n->Next->T > time),
                "the list stays in time order, equal times in the order they came");
}

std::optional<EventNotice> EventQueue::takeFirstUnblocked() {
  EventNotice* prev = nullptr;
  EventNotice* n = head_;
  while (n && n->BLOCKED) {
    prev = n;
    n = n->Next;
  }
  if (!n) return std::nullopt;
  if (prev) prev->Next = n->Next;
  else head_ = n->Next;
  // The copy is made before the node joins free_, because that overwrites its Next.
  EventNotice taken = *n;
  taken.Next = nullptr;
  n->Next = free_;
  free_ = n;
  return taken;
}

// The notices are kept on free_ for reuse, not deleted.
void EventQueue::clear() {
  while (head_) {
    EventNotice* n = head_;
    head_ = n->Next;
    n->Next = free_;
    free_ = n;
  }
}

int EventQueue::size() const {
  int count = 0;
  for (const EventNotice* n = head_; n; n = n->Next) ++count;
  return count;
}

}  // namespace tarven
