// A script: a component with lifecycle hooks, sequences and scheduled calls.
//
// Hook order and the tick each runs in:
//   onCreate      synchronously inside the call that creates the script (or
//                 first activates its object); runs once.
//   onEnable      right after onCreate, and on every later activation/enable.
//   onFirstFrame  at the start of the first frame in which the script is
//                 enabled, before any physics step or frame update of it.
//   onPhysicsStep every fixed physics step (0.02 s of scaled time).
//   onFrame       every frame.
//   onLateFrame   every frame, after sequences and animation.
//   onDisable     on deactivation, disable, or destruction of a live script.
//   onDestroy     at the end of the frame in which destruction was asked.
// Hooks of inactive objects and disabled scripts do not run, and once a script
// is marked for destruction only onDisable and onDestroy follow.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace engine {

class Script : public Component {
 public:
  [[nodiscard]] bool enabled() const { return enabled_; }
  // Disabling runs onDisable (if live) and stops the per-frame hooks; it does
  // not stop sequences or scheduled calls.
  void setEnabled(bool on);
  // Enabled, on an object that is active in the hierarchy, and not doomed.
  [[nodiscard]] bool isActiveAndEnabled() const;

  // ---- Sequences -----------------------------------------------------------
  // Runs `seq` at once up to its first wait. It ends when this script is
  // marked for destruction (it is not resumed after that), its object is
  // deactivated, or stopAllSequences() is called; a sequence written as a
  // member of another script also ends, at once, when that script is
  // destroyed. An ended sequence never runs again, also when it ended while a
  // sequence it awaits was running; a sequence awaiting one that ended with
  // its script goes on in the next sequence phase. Starting a sequence on an
  // inactive object logs an error and does nothing (returns 0).
  SequenceId startSequence(Sequence seq);
  void stopSequence(SequenceId id);
  void stopAllSequences();
  [[nodiscard]] bool isSequenceRunning(SequenceId id) const;

  // ---- Scheduled calls (scaled time) -----------------------------------------
  // Calls `fn` on this script after `seconds` of scaled time. Calls survive
  // deactivation and end with the script.
  template <class T>
  void invoke(void (T::*fn)(), double seconds) {
    scheduleCall(memberKey(fn), seconds, -1.0, [this, fn] { (static_cast<T*>(this)->*fn)(); });
  }
  // Calls `fn` after `delay`, then every `rate` seconds until cancelled.
  template <class T>
  void invokeRepeating(void (T::*fn)(), double delay, double rate) {
    scheduleCall(memberKey(fn), delay, rate, [this, fn] { (static_cast<T*>(this)->*fn)(); });
  }
  template <class T>
  void cancelInvoke(void (T::*fn)()) {
    cancelCalls(memberKey(fn));
  }
  template <class T>
  [[nodiscard]] bool isInvoking(void (T::*fn)()) const {
    return hasPendingCall(memberKey(fn));
  }
  // Cancels every pending call of this script.
  void cancelInvoke();
  // True when any call of this script is pending.
  [[nodiscard]] bool isInvoking() const;

  // The same, keyed by a name, for calls that are not member functions.
  void invoke(const std::string& key, double seconds, std::function<void()> fn) {
    scheduleCall("n:" + key, seconds, -1.0, std::move(fn));
  }
  void cancelInvoke(const std::string& key) { cancelCalls("n:" + key); }
  [[nodiscard]] bool isInvoking(const std::string& key) const { return hasPendingCall("n:" + key); }

 protected:
  Script() = default;
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onFirstFrame() {}
  virtual void onPhysicsStep() {}
  virtual void onFrame() {}
  virtual void onLateFrame() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

 private:
  friend class Engine;
  friend class Object;
  friend class Scheduler;

  template <class F>
  static std::string memberKey(F fn) {
    std::string key = "m:";
    key += typeid(F).name();
    key += ':';
    char bytes[sizeof(F)];
    std::memcpy(bytes, &fn, sizeof(F));
    key.append(bytes, sizeof(F));
    return key;
  }
  void scheduleCall(std::string key, double delay, double rate, std::function<void()> fn);
  void cancelCalls(const std::string& key);
  [[nodiscard]] bool hasPendingCall(const std::string& key) const;
  void refreshRunnable();

  // The per-frame hooks a script type overrides, found at compile time, so the
  // frame loop walks only the scripts that have work in each phase. A hook
  // overridden as non-public is invisible here and counted as overridden.
  enum : uint8_t { kPhysicsHook = 1, kFrameHook = 2, kLateHook = 4, kAllHooks = 7 };
  template <class T>
  static constexpr uint8_t hookMaskFor() {
    uint8_t mask = 0;
    if constexpr (requires { &T::onPhysicsStep; }) {
      if (!std::is_same_v<decltype(&T::onPhysicsStep), void (Script::*)()>) mask |= kPhysicsHook;
    } else {
      mask |= kPhysicsHook;
    }
    if constexpr (requires { &T::onFrame; }) {
      if (!std::is_same_v<decltype(&T::onFrame), void (Script::*)()>) mask |= kFrameHook;
    } else {
      mask |= kFrameHook;
    }
    if constexpr (requires { &T::onLateFrame; }) {
      if (!std::is_same_v<decltype(&T::onLateFrame), void (Script::*)()>) mask |= kLateHook;
    } else {
      mask |= kLateHook;
    }
    return mask;
  }

  bool enabled_ = true;
  bool created_ = false;      // onCreate has run
  bool live_ = false;         // onEnable ran without a matching onDisable
  bool started_ = false;      // onFirstFrame has run
  bool startQueued_ = false;  // waiting in the engine's first-frame list
  bool destroyed_ = false;    // onDestroy has run
  bool runnable_ = false;     // per-frame hooks may run (cached)
  uint8_t hooks_ = kAllHooks;
  int32_t hookSlots_[3] = {-1, -1, -1};  // indexes in the engine's per-hook lists
  // Ids of this script's running sequences and pending calls; allocated on
  // first use so that scripts without any stay small.
  struct Timers {
    std::vector<SequenceId> sequences;
    std::vector<uint64_t> calls;
  };
  Timers& timers() {
    if (!timers_) timers_ = std::make_unique<Timers>();
    return *timers_;
  }
  std::unique_ptr<Timers> timers_;
};

}  // namespace engine
