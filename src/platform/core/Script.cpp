/*
 * Keeps a script's enabled, live and runnable flags in step and passes its sequences and timed
 * calls to the engine's scheduler. setEnabled() runs the enable and disable hooks, then
 * refreshRunnable() tells the engine if the per-frame hooks may run. The id lists in timers_ show
 * what the script has pending.
 */
#include "platform/core/Script.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {

void Script::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Before creation or after destruction only the flag is kept and no hook runs.
  if (!created_ || destroyed_) return;
  if (on) {
    if (object().activeInHierarchy() && !live_ && !isDoomed()) {
      // Set before the hook, so a setEnabled(false) inside onEnable() still runs onDisable().
      live_ = true;
      onEnable();
      engine().queueStart(this);
    }
  } else if (live_) {
    live_ = false;
    onDisable();
  }
  refreshRunnable();
}

bool Script::isActiveAndEnabled() const {
  return enabled_ && object().activeInHierarchy() && !isDoomed();
}

void Script::refreshRunnable() {
  bool now = started_ && live_ && !isDoomed();
  if (now == runnable_) return;
  runnable_ = now;
  engine().syncRunnable(*this);
}

SequenceId Script::startSequence(Sequence seq) {
  if (!object().activeInHierarchy() || destroyed_) {
    Log::error("cannot start a sequence on \"" + object().path() +
               "\": the object is inactive (activate it first)");
    return 0;
  }
  return engine().scheduler().start(std::move(seq), this);
}

void Script::stopSequence(SequenceId id) {
  if (!timers_) return;
  // Only ids in this script's own list are passed on, so another script's sequence is left
  // running.
  for (SequenceId own : timers_->sequences) {
    if (own == id) {
      engine().scheduler().stop(id);
      return;
    }
  }
}

void Script::stopAllSequences() {
  engine().scheduler().stopAllOf(*this);
}

bool Script::isSequenceRunning(SequenceId id) const {
  if (!timers_) return false;
  for (SequenceId own : timers_->sequences) {
    if (own == id) return true;
  }
  return false;
}

void Script::scheduleCall(std::string key, double delay, double rate, std::function<void()> fn) {
  if (destroyed_) return;
  engine().scheduler().schedule(this, std::move(key), delay, rate, std::move(fn));
}

void Script::cancelCalls(const std::string& key) {
  engine().scheduler().cancelKey(*this, key);
}

bool Script::hasPendingCall(const std::string& key) const {
  return engine().scheduler().hasPending(*this, key);
}

void Script::cancelInvoke() {
  engine().scheduler().cancelAllOf(*this);
}

bool Script::isInvoking() const {
  // No timers_ means that nothing was ever started or scheduled.
  return timers_ && !timers_->calls.empty();
}

}  // namespace engine
