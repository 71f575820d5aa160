/*
 * Keeps events in a deque bounded by its capacity, which drain empties by moving and the queries
 * only copy or count.
 */
#include "platform/core/EventRecord.h"

namespace engine {

void EventRecord::add(Event e) {
  // Evicts before appending: with capacity 2, a third event pushes out the first and dropped_
  // becomes 1.
  if (entries_.size() >= capacity_) {
    entries_.pop_front();
    ++dropped_;
  }
  entries_.push_back(std::move(e));
}

std::vector<Event> EventRecord::drain() {
  std::vector<Event> out(std::make_move_iterator(entries_.begin()),
                         std::make_move_iterator(entries_.end()));
  entries_.clear();
  return out;
}

std::vector<Event> EventRecord::ofKind(std::string_view kind) const {
  std::vector<Event> out;
  for (const auto& e : entries_) {
    if (e.kind == kind) out.push_back(e);
  }
  return out;
}

size_t EventRecord::count(std::string_view kind) const {
  size_t n = 0;
  for (const auto& e : entries_) n += e.kind == kind;
  return n;
}

}  // namespace engine
