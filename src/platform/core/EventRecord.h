// One engine-wide, bounded record of what happened, in order: scene loads,
// time-scale changes, sounds, URLs opened, log lines, and kinds the game adds
// (popups opened, ad requests...). Tests and the automation driver read and
// drain it. When full, the oldest entries go first and are counted.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Event {
  uint64_t frame = 0;
  double time = 0.0;      // scaled time when it happened
  double realTime = 0.0;  // real time when it happened
  std::string kind;       // e.g. "scene.load", "sound.play", "url.open", "log"
  std::string subject;    // what it is about: a scene, clip, URL, popup title...
  std::string detail;     // more about it: a source, a log level...
  double value = 0.0;     // a number that goes with it: a volume, a time scale...
};

class EventRecord {
 public:
  explicit EventRecord(size_t capacity = 8192) : capacity_(capacity ? capacity : 1) {}

  void add(Event e);
  // Removes and returns everything recorded so far, oldest first.
  [[nodiscard]] std::vector<Event> drain();
  [[nodiscard]] const std::deque<Event>& entries() const { return entries_; }
  // Entries of one kind, oldest first (not removed).
  [[nodiscard]] std::vector<Event> ofKind(std::string_view kind) const;
  [[nodiscard]] size_t count(std::string_view kind) const;
  [[nodiscard]] size_t size() const { return entries_.size(); }
  [[nodiscard]] uint64_t dropped() const { return dropped_; }
  void clear() { entries_.clear(); }

 private:
  size_t capacity_;
  std::deque<Event> entries_;
  uint64_t dropped_ = 0;
};

}  // namespace engine
