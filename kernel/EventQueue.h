#pragma once
// The future event list as a plain data structure: notices in non-decreasing
// order of time, equal times in the order of scheduling, blocked notices kept
// in place and never taken. It writes no trace and shows no clock; the run
// time's operations around it (EventList.h) do.

#include <cstdint>
#include <optional>

namespace tarven {

struct EventNotice {
  double T = 0.0;
  std::uint16_t NODE = 0;
  std::uint16_t IND = 0;
  std::uint8_t EVP = 0;
  bool BLOCKED = false;
  EventNotice* Next = nullptr;
};

class EventQueue {
 public:
  EventQueue() = default;
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;
  // A queue taken over leaves the other one empty; assigning one discards
  // every notice the assigned-to queue held.
  EventQueue(EventQueue&& other) noexcept;
  EventQueue& operator=(EventQueue&& other) noexcept;
  ~EventQueue();

  // Links a notice in after every notice whose time is not later than `time`.
  void schedule(double time, std::uint16_t node, std::uint16_t instance, std::uint8_t value,
                bool blocked);
  // Unlinks the first unblocked notice and returns it (Next cleared); the
  // blocked notices before it stay where they are. None when the list is
  // empty or every notice is blocked.
  std::optional<EventNotice> takeFirstUnblocked();
  // Discards every notice.
  void clear();

  bool empty() const { return head_ == nullptr; }
  // The first notice, null when empty; follow Next for the others.
  const EventNotice* head() const { return head_; }
  int size() const;

 private:
  // Deletes every notice, listed or kept for reuse.
  void release() noexcept;

  EventNotice* head_ = nullptr;
  // Notices are recycled: a continuous model schedules one per event and the
  // list never holds more than a few, so after the first events nothing is
  // allocated.
  EventNotice* free_ = nullptr;
};

}  // namespace tarven
