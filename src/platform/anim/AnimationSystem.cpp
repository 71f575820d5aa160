#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"

namespace engine {
namespace {

template <class T>
void removeFrom(std::vector<T*>& list, T* item, bool animating) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return;
  // While animating, erasing would shift the entries the loop has yet to visit.
  if (animating)
    *it = nullptr;
  else
    list.erase(it);
}

template <class T>
size_t countLive(const std::vector<T*>& list) {
  return static_cast<size_t>(std::count_if(list.begin(), list.end(), [](T* p) { return p; }));
}

}  // namespace

AnimationSystem::~AnimationSystem() = default;

void AnimationSystem::remove(Animator* a) {
  removeFrom(animators_, a, animating_);
}
void AnimationSystem::remove(Animation* a) {
  removeFrom(animations_, a, animating_);
}

size_t AnimationSystem::animatorCount() const {
  return countLive(animators_);
}
size_t AnimationSystem::animationCount() const {
  return countLive(animations_);
}

void AnimationSystem::compact() {
  std::erase(animators_, nullptr);
  std::erase(animations_, nullptr);
}

void AnimationSystem::animate(Engine& engine, double dt) {
  const double real = engine.unscaledDeltaTime();
  animating_ = true;
  // Indexes, with the size fixed up front: a controller may add components (which
  // append) and those start animating next frame.
  const size_t animators = animators_.size();
  for (size_t i = 0; i < animators; ++i) {
    Animator* a = animators_[i];
    if (!a || !a->isActiveAndEnabled()) continue;
    a->advance(a->updateMode() == Animator::UpdateMode::UnscaledTime ? real : dt);
  }
  const size_t animations = animations_.size();
  for (size_t i = 0; i < animations; ++i) {
    Animation* a = animations_[i];
    if (!a || !a->isActiveAndEnabled()) continue;
    a->advance(a->useUnscaledTime() ? real : dt);
  }
  animating_ = false;
  compact();
}

}  // namespace engine
