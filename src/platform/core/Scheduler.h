// The timer queue behind sequences and scheduled calls.
//
// Sleepers cost nothing per frame: waits sit in two min-heaps (scaled and real
// time) and a next-frame list, and the frame only looks at the heaps' tops.
// A wait or call registered during frame N is never due before frame N+1, so
// a zero wait cannot spin within one frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Sequence.h"

namespace engine {

class Script;

// Engine time as the scheduler sees it.
struct Clock {
  double scaled = 0.0;
  double real = 0.0;
  uint64_t frame = 0;
};

class Scheduler {
 public:
  explicit Scheduler(const Clock& clock) : clock_(clock) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Starts `seq` owned by `owner` (may be null for engine-owned sequences) and
  // runs it up to its first wait. Returns its id (0 if it finished at once).
  SequenceId start(Sequence seq, Script* owner);
  // Ends a sequence (and the sequence it is awaiting, if any). A sequence that
  // ends itself while running is torn down as soon as it suspends.
  void stop(SequenceId id);
  void stopAllOf(Script& owner);
  // Ends at once every sequence running `code`'s member coroutines for another
  // owner (`code` is going). A sequence awaiting one of them goes on in the
  // next sequence phase.
  void endRunsOf(const Trackable& code);
  [[nodiscard]] bool isRunning(SequenceId id) const { return sequences_.count(id) != 0; }

  // Calls `fn` after `delay` (scaled, or real when `realTime`), and then every
  // `rate` seconds when rate > 0. Returns the call's id.
  uint64_t schedule(Script* owner, std::string key, double delay, double rate,
                    std::function<void()> fn, bool realTime = false);
  void cancel(uint64_t callId);
  void cancelAllOf(Script& owner);
  void cancelKey(Script& owner, const std::string& key);
  [[nodiscard]] bool hasPending(const Script& owner, const std::string& key) const;

  // The frame's sequence phase: resumes due sequences and runs due calls.
  void runDue();
  // Ends everything (engine teardown).
  void clear();

  [[nodiscard]] size_t sequenceCount() const { return sequences_.size(); }
  [[nodiscard]] size_t pendingCallCount() const { return calls_.size(); }

  // Used by the awaitables.
  void sleepScaled(SequenceId id, double seconds);
  void sleepReal(SequenceId id, double seconds);
  void sleepFrame(SequenceId id);
  // Runs `child` for `parent`; false when the child finished at once.
  bool awaitChild(SequenceId parent, Sequence child);

 private:
  struct SeqRecord {
    Sequence::Handle handle;
    Script* owner = nullptr;
    std::shared_ptr<LifeToken> ownerLife;
    std::shared_ptr<LifeToken> codeLife;
    const Trackable* code = nullptr;  // set when the code is not the owner's
    SequenceId parent = 0;            // the sequence awaiting this one
    SequenceId child = 0;             // the sequence this one awaits
    bool running = false;
    bool killRequested = false;
  };
  struct CallRecord {
    Script* owner = nullptr;
    std::shared_ptr<LifeToken> ownerLife;
    std::string key;
    std::function<void()> fn;
    double rate = -1.0;
    bool realTime = false;
  };
  struct Entry {
    double time;
    uint64_t order;  // registration order: ties and the same-frame rule
    uint64_t frame;  // frame in which it was registered
    uint64_t id;
    bool isCall;
    bool operator>(const Entry& o) const {
      return time != o.time ? time > o.time : order > o.order;
    }
  };
  using Heap = std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>>;

  void resume(SequenceId id);
  // Ends a sequence; the one awaiting it (unless it was stopped too) goes on at
  // once, or in the next sequence phase when `parentLater`.
  void finish(SequenceId id, bool parentLater = false);
  // Stopped: asked to stop, or its owner or code is gone or marked for destruction.
  [[nodiscard]] static bool stopped(const SeqRecord& r);
  void destroyRecord(SequenceId id);
  void runCall(uint64_t id);
  void push(Heap& heap, double time, uint64_t id, bool isCall);
  void drain(Heap& heap, double now);
  static void eraseId(std::vector<uint64_t>& ids, uint64_t id);

  const Clock& clock_;
  std::unordered_map<SequenceId, SeqRecord> sequences_;
  std::unordered_map<uint64_t, CallRecord> calls_;
  std::unordered_map<const Trackable*, std::vector<SequenceId>> byCode_;
  Heap scaled_;
  Heap real_;
  std::vector<std::pair<uint64_t, SequenceId>> nextFrame_;  // (frame registered, id)
  uint64_t nextId_ = 1;
  uint64_t nextOrder_ = 1;
};

}  // namespace engine
