// Advances every active, enabled Animator and Animation in the engine's
// animation phase (after sequences, before onLateFrame). Components register
// themselves when attached and leave when deleted, so the system never holds a
// pointer to a destroyed component.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace engine {

class Animator;
class Animation;

class AnimationSystem : public EngineSystem {
 public:
  AnimationSystem() = default;
  ~AnimationSystem() override;

  // Animation phase: advances animators, then named-clip animations, in creation order,
  // each by the scaled `dt` or by the real frame time when it asks for unscaled time.
  void animate(Engine& engine, double dt) override;

  // Registered components, live ones only (for tests and diagnostics).
  [[nodiscard]] size_t animatorCount() const;
  [[nodiscard]] size_t animationCount() const;

 private:
  friend class Animator;
  friend class Animation;

  void add(Animator* a) { animators_.push_back(a); }
  void add(Animation* a) { animations_.push_back(a); }
  void remove(Animator* a);
  void remove(Animation* a);
  void compact();

  // A slot goes null when its component leaves during animate(); compacted afterwards.
  std::vector<Animator*> animators_;
  std::vector<Animation*> animations_;
  bool animating_ = false;
};

}  // namespace engine
