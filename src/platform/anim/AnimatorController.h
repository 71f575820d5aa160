// The rule that drives an Animator each frame: a locomotion blend, a small state
// machine, a scripted sequence. It reads the animator's parameters, consumes its
// triggers, publishes the current state and may add root motion.
#pragma once

namespace engine {

class Animator;

class AnimatorController {
 public:
  virtual ~AnimatorController() = default;
  // Runs once per frame in the animation phase for every active, enabled animator using it;
  // `dt` is the animator's frame time (scaled or real, times its speed).
  virtual void update(Animator& animator, double dt) = 0;
};

}  // namespace engine
