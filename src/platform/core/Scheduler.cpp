/*
 * Keeps suspended coroutines and timed calls in maps by id and wakes them from runDue(). start()
 * runs a coroutine to its first wait; that wait files the id in a heap or the next-frame list, and
 * runDue() later passes it to resume(), until finish() destroys the coroutine. The queues hold ids
 * only and are not searched when something is stopped, so an entry whose record has gone is
 * skipped when its turn comes.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Script.h"

namespace engine {

void Sequence::promise_type::unhandled_exception() noexcept {
  // Nothing throws across a frame: the sequence ends and says why.
  try {
    // Rethrowing gives access to the current exception by type. Afterwards the coroutine reaches
    // its final suspend, where resume() finds it done.
    throw;
  } catch (const std::exception& e) {
    Log::error(std::string("a sequence ended with an exception: ") + e.what());
  } catch (...) {
    Log::error("a sequence ended with an unknown exception");
  }
}

bool Sequence::await_suspend(Handle awaiting) {
  Scheduler* s = awaiting.promise().scheduler;
  return s->awaitChild(awaiting.promise().id, std::move(*this));
}

void WaitSeconds::await_suspend(Sequence::Handle h) const {
  h.promise().scheduler->sleepScaled(h.promise().id, seconds);
}
void WaitRealSeconds::await_suspend(Sequence::Handle h) const {
  h.promise().scheduler->sleepReal(h.promise().id, seconds);
}
void NextFrame::await_suspend(Sequence::Handle h) const {
  h.promise().scheduler->sleepFrame(h.promise().id);
}

Scheduler::~Scheduler() {
  clear();
}

void Scheduler::clear() {
  // Moved to a local map first: destroying a frame runs the destructors of its locals, and one
  // that calls back into the scheduler then finds no records.
  auto seqs = std::move(sequences_);
  sequences_.clear();
  for (auto& [id, r] : seqs) r.handle.destroy();
  calls_.clear();
  byCode_.clear();
  scaled_ = Heap();
  real_ = Heap();
  nextFrame_.clear();
}

SequenceId Scheduler::start(Sequence seq, Script* owner) {
  Sequence::Handle h = seq.release();
  if (!h) return 0;
  SequenceId id = nextId_++;
  SeqRecord& r = sequences_[id];
  r.handle = h;
  r.owner = owner;
  if (owner) {
    r.ownerLife = owner->lifeToken();
    owner->timers().sequences.push_back(id);
  }
  r.codeLife = h.promise().codeLife;
  if (h.promise().code && h.promise().code != owner) {
    r.code = h.promise().code;
    byCode_[r.code].push_back(id);
  }
  h.promise().scheduler = this;
  h.promise().id = id;
  resume(id);
  return isRunning(id) ? id : 0;
}

bool Scheduler::awaitChild(SequenceId parent, Sequence child) {
  auto p = sequences_.find(parent);
  if (p == sequences_.end()) return false;
  SequenceId cid = start(std::move(child), p->second.owner);
  // The child's first run may have stopped the awaiting sequence (its owner
  // deactivated, stop-all...): it then stays suspended and ends when the run
  // that resumed it returns.
  p = sequences_.find(parent);
  if (p == sequences_.end() || stopped(p->second)) {
    if (p != sequences_.end()) p->second.killRequested = true;
    if (cid != 0) stop(cid);
    return true;
  }
  if (cid == 0) return false;  // finished at once: the awaiting sequence goes straight on
  // Linked only now: a child that finished inside start() had no parent set, so finish() did not
  // resume the awaiting coroutine while it was still in await_suspend.
  sequences_[cid].parent = parent;
  p->second.child = cid;
  return true;
}

bool Scheduler::stopped(const SeqRecord& r) {
  if (r.killRequested) return true;
  // The token is tested before the owner is touched, since a dead owner's pointer dangles. A
  // sequence without an owner has no token and passes.
  if (r.ownerLife && (!r.ownerLife->alive || r.owner->isDoomed())) return true;
  return r.codeLife && !r.codeLife->alive;
}

void Scheduler::resume(SequenceId id) {
  auto it = sequences_.find(id);
  if (it == sequences_.end()) return;
  SeqRecord& r = it->second;
  if (stopped(r)) {
    finish(id);
    return;
  }
  // While this is set, stop() and endRunsOf() only raise killRequested, because destroying a
  // coroutine that is executing is undefined behaviour.
  r.running = true;
  r.handle.resume();
  // Records are node-stable: `r` is still valid after whatever the body did.
  r.running = false;
  if (r.handle.done() || r.killRequested) finish(id);
}

void Scheduler::stop(SequenceId id) {
  auto it = sequences_.find(id);
  if (it == sequences_.end()) return;
  if (it->second.running) {
    it->second.killRequested = true;
    return;
  }
  // Raised first so that finish() does not resume the sequence awaiting this one.
  it->second.killRequested = true;
  finish(id);
}

void Scheduler::finish(SequenceId id, bool parentLater) {
  auto it = sequences_.find(id);
  if (it == sequences_.end()) return;
  // The record leaves the map before the frame is destroyed, so a nested stop() or finish() for
  // the same id finds nothing and the frame is destroyed once.
  SeqRecord r = std::move(it->second);
  sequences_.erase(it);
  if (r.owner && r.ownerLife && r.ownerLife->alive) eraseId(r.owner->timers().sequences, id);
  if (r.code) {
    auto c = byCode_.find(r.code);
    if (c != byCode_.end()) {
      eraseId(c->second, id);
      if (c->second.empty()) byCode_.erase(c);
    }
  }
  if (r.child) stop(r.child);
  r.handle.destroy();
  if (r.parent && !r.killRequested) {
    auto p = sequences_.find(r.parent);
    if (p != sequences_.end()) {
      p->second.child = 0;
      if (p->second.killRequested) return;
      if (parentLater) {
        sleepFrame(r.parent);
      } else {
        resume(r.parent);
      }
    }
  }
}

void Scheduler::endRunsOf(const Trackable& code) {
  auto c = byCode_.find(&code);
  if (c == byCode_.end()) return;
  // A copy, because finish() removes ids from this list and erases the list when it empties. One
  // finish() can also end a later id in the copy, which the lookup below skips.
  std::vector<SequenceId> ids = c->second;
  for (SequenceId id : ids) {
    auto it = sequences_.find(id);
    if (it == sequences_.end()) continue;
    if (it->second.running) {
      it->second.killRequested = true;  // torn down when it suspends
    } else {
      finish(id, true);
    }
  }
}

void Scheduler::stopAllOf(Script& owner) {
  if (!owner.timers_) return;
  std::vector<SequenceId> ids = owner.timers_->sequences;
  for (SequenceId id : ids) stop(id);
}

uint64_t Scheduler::schedule(Script* owner, std::string key, double delay, double rate,
                             std::function<void()> fn, bool realTime) {
  uint64_t id = nextId_++;
  CallRecord& c = calls_[id];
  c.owner = owner;
  if (owner) {
    c.ownerLife = owner->lifeToken();
    owner->timers().calls.push_back(id);
  }
  c.key = std::move(key);
  c.fn = std::move(fn);
  c.rate = rate;
  c.realTime = realTime;
  delay = std::max(0.0, delay);
  if (realTime) {
    push(real_, clock_.real + delay, id, true);
  } else {
    push(scaled_, clock_.scaled + delay, id, true);
  }
  return id;
}

// Only the record goes; the heap entry stays until its time comes, when runCall() finds no record
// and returns.
void Scheduler::cancel(uint64_t callId) {
  auto it = calls_.find(callId);
  if (it == calls_.end()) return;
  if (it->second.owner && it->second.ownerLife && it->second.ownerLife->alive) {
    eraseId(it->second.owner->timers().calls, callId);
  }
  calls_.erase(it);
}

void Scheduler::cancelAllOf(Script& owner) {
  if (!owner.timers_) return;
  std::vector<uint64_t> ids = owner.timers_->calls;
  for (uint64_t id : ids) cancel(id);
}

void Scheduler::cancelKey(Script& owner, const std::string& key) {
  if (!owner.timers_) return;
  std::vector<uint64_t> ids = owner.timers_->calls;
  for (uint64_t id : ids) {
    auto it = calls_.find(id);
    if (it != calls_.end() && it->second.key == key) cancel(id);
  }
}

bool Scheduler::hasPending(const Script& owner, const std::string& key) const {
  if (!owner.timers_) return false;
  for (uint64_t id : owner.timers_->calls) {
    auto it = calls_.find(id);
    if (it != calls_.end() && it->second.key == key) return true;
  }
  return false;
}

void Scheduler::runCall(uint64_t id) {
  auto it = calls_.find(id);
  if (it == calls_.end()) return;
  CallRecord& c = it->second;
  if (c.ownerLife && !c.ownerLife->alive) {
    calls_.erase(it);
    return;
  }
  if (c.rate > 0.0) {
    std::function<void()> fn = c.fn;  // the call may cancel itself
    // Queued before fn() runs, so a cancel from inside it works by removing the record this entry
    // needs. The next time counts from now, not from the due time: due at 5.0 with rate 1.0 but
    // run at 5.2, it comes again at 6.2.
    push(c.realTime ? real_ : scaled_, (c.realTime ? clock_.real : clock_.scaled) + c.rate, id,
         true);
    fn();
    return;
  }
  std::function<void()> fn = std::move(c.fn);
  // Removed before the call, so fn() no longer counts as pending while it runs and may schedule
  // the same key again.
  cancel(id);
  fn();
}

void Scheduler::sleepScaled(SequenceId id, double seconds) {
  push(scaled_, clock_.scaled + std::max(0.0, seconds), id, false);
}
void Scheduler::sleepReal(SequenceId id, double seconds) {
  push(real_, clock_.real + std::max(0.0, seconds), id, false);
}
void Scheduler::sleepFrame(SequenceId id) {
  nextFrame_.emplace_back(clock_.frame, id);
}

void Scheduler::push(Heap& heap, double time, uint64_t id, bool isCall) {
  heap.push(Entry{time, nextOrder_++, clock_.frame, id, isCall});
}

void Scheduler::drain(Heap& heap, double now) {
  while (!heap.empty()) {
    const Entry& top = heap.top();
    // Entries registered this frame are never due before the next frame; they
    // sort after every older entry that is due now, so stopping here is exact.
    if (top.time > now || top.frame >= clock_.frame) break;
    Entry e = top;
    heap.pop();
    if (e.isCall) {
      runCall(e.id);
    } else {
      resume(e.id);
    }
  }
}

void Scheduler::runDue() {
  if (!nextFrame_.empty()) {
    // Taken out first because resumed sequences append to nextFrame_ during the walk. An entry
    // filed in frame 7 is put back while the clock is at 7 and resumes at 8.
    auto list = std::move(nextFrame_);
    nextFrame_.clear();
    for (auto [frame, id] : list) {
      if (frame < clock_.frame) {
        resume(id);
      } else {
        nextFrame_.emplace_back(frame, id);
      }
    }
  }
  drain(scaled_, clock_.scaled);
  drain(real_, clock_.real);
}

void Scheduler::eraseId(std::vector<uint64_t>& ids, uint64_t id) {
  // The last id fills the gap, so order is not kept: removing 2 from 1, 2, 3, 4 leaves 1, 4, 3.
  auto it = std::find(ids.begin(), ids.end(), id);
  if (it != ids.end()) {
    *it = ids.back();
    ids.pop_back();
  }
}

}  // namespace engine
