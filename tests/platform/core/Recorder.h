// A script that writes every hook it receives into a shared log, for tests of
// lifecycle order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace enginetest {

using HookLog = std::vector<std::string>;

class Recorder : public engine::Script {
 public:
  Recorder() = default;
  Recorder(HookLog* log, std::string label) : log_(log), label_(std::move(label)) {}
  void setLog(HookLog* log, std::string label) {
    log_ = log;
    label_ = std::move(label);
  }

  // Optional extra behaviour inside a hook.
  std::function<void(Recorder&)> onCreateDo, onFirstFrameDo, onFrameDo;
  // Counted even without a log or with logPerFrame off, so a test can check frames by number
  // alone.
  int frames = 0;
  int physicsSteps = 0;

 protected:
  void onCreate() override {
    // The log entry comes before the extra action, so whatever that action causes is logged after
    // the hook that caused it.
    add("create");
    if (onCreateDo) onCreateDo(*this);
  }
  void onEnable() override { add("enable"); }
  void onFirstFrame() override {
    add("first");
    if (onFirstFrameDo) onFirstFrameDo(*this);
  }
  void onPhysicsStep() override {
    ++physicsSteps;
    if (logPerFrame) add("physics");
  }
  void onFrame() override {
    ++frames;
    if (logPerFrame) add("frame");
    if (onFrameDo) onFrameDo(*this);
  }
  void onLateFrame() override {
    if (logPerFrame) add("late");
  }
  void onDisable() override { add("disable"); }
  void onDestroy() override { add("destroy"); }

 public:
  // Off by default, which keeps logs down to the hooks that mark a change of state, however many
  // frames are run.
  bool logPerFrame = false;

 private:
  // Writes label and hook joined by a colon, such as "a:create"; without a log it does nothing.
  void add(const char* hook) {
    if (log_) log_->push_back(label_ + ":" + hook);
  }
  // Not owned. It has to outlive the recorder, because onDestroy still writes to it while the
  // engine is torn down.
  HookLog* log_ = nullptr;
  std::string label_;
};

inline constexpr double kFrame = 1.0 / 60.0;

}  // namespace enginetest
