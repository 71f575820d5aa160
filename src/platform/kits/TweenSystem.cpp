/*
 * Starting a tween snapshots the target's current value into a record in one shared list, and each
 * animation phase advances the records and writes the interpolated value back. Replacing,
 * cancelling and landing only mark a record as ended; the end of the animation pass is where
 * marked records leave the list, so the queries have to skip them.
 */
#include "platform/kits/TweenSystem.h"

#include <algorithm>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/ui/RectLayout.h"

namespace engine {

TweenSystem& TweenSystem::of(Engine& engine) {
  return engine.system<TweenSystem>();
}

TweenId TweenSystem::moveAnchored(RectLayout& target, Vec2 to, double duration,
                                  TweenOptions options) {
  Tween t;
  t.property = Property::AnchoredPosition;
  t.key = &target;
  t.layout = &target;
  const Vec2 from = target.anchoredPosition();
  t.from = {from.x, from.y, 0.0f};
  t.to = {to.x, to.y, 0.0f};
  t.duration = duration;
  t.options = std::move(options);
  return add(std::move(t), target.engine());
}

TweenId TweenSystem::scale(Object& target, Vec3 to, double duration, TweenOptions options) {
  Tween t;
  t.property = Property::Scale;
  t.key = &target;
  t.object = &target;
  t.from = target.transform().localScale();
  t.to = to;
  t.duration = duration;
  t.options = std::move(options);
  return add(std::move(t), target.engine());
}

TweenId TweenSystem::add(Tween tween, Engine& engine) {
  // Runs before the new tween is appended, so it cannot end itself. Marking instead of erasing
  // keeps the indexes in animate() valid when a completion callback gets here.
  for (Tween& other : tweens_) {
    if (!other.ended && other.key == tween.key && other.property == tween.property) {
      other.ended = true;
    }
  }
  tween.id = nextId_++;
  tween.startFrame = engine.frameCount();
  tweens_.push_back(std::move(tween));
  return tweens_.back().id;
}

bool TweenSystem::isRunning(TweenId id) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [&](const Tween& t) { return t.id == id && !t.ended && !targetGone(t); });
}

void TweenSystem::cancel(TweenId id) {
  for (Tween& t : tweens_) {
    if (t.id == id) t.ended = true;
  }
}

void TweenSystem::cancelAll(const Object& target) {
  for (Tween& t : tweens_) {
    if (t.key == &target) t.ended = true;
  }
}

void TweenSystem::cancelAll(const RectLayout& target) {
  for (Tween& t : tweens_) {
    if (t.key == &target) t.ended = true;
  }
}

size_t TweenSystem::runningCount() const {
  return static_cast<size_t>(std::count_if(
      tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.ended && !targetGone(t); }));
}

bool TweenSystem::targetGone(const Tween& t) {
  // Scale tweens fill only the object reference and position tweens only the layout, so the
  // property decides which one to test.
  if (t.property == Property::Scale) return !t.object || t.object->isDoomed();
  return !t.layout || t.layout->isDoomed();
}

bool TweenSystem::apply(Tween& t, float k) {
  if (targetGone(t)) return false;
  // An overshooting curve passes k above 1: from 0 to 100, a k of 1.1 writes 110.
  const Vec3 v = t.from + (t.to - t.from) * k;
  if (t.property == Property::Scale) {
    t.object->transform().setLocalScale(v);
  } else {
    t.layout->setAnchoredPosition({v.x, v.y});
  }
  return true;
}

void TweenSystem::animate(Engine& engine, double dt) {
  const uint64_t frame = engine.frameCount();
  // Indexes, not iterators: a completion callback may start tweens (appended,
  // and not advanced before the next frame) or end others.
  const size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    if (tweens_[i].ended || tweens_[i].startFrame == frame) continue;
    Tween& t = tweens_[i];
    t.elapsed += t.options.clock == TweenClock::Real ? engine.unscaledDeltaTime() : dt;
    // The tolerance absorbs rounding in the summed steps: ten steps of 0.1 add up to just under
    // 1.0, and without it a one-second tween would need an eleventh.
    const bool landed = t.duration <= 0.0 || t.elapsed >= t.duration - 1e-9;
    const float k =
        landed ? 1.0f : evaluateEase(t.options.ease, static_cast<float>(t.elapsed / t.duration));
    if (!apply(t, k)) {
      t.ended = true;
      continue;
    }
    if (!landed) continue;
    t.ended = true;
    // Moved into a local because a tween started by the callback can reallocate the list, which
    // would destroy the function while it runs.
    std::function<void()> done = std::move(t.options.onComplete);
    if (done) done();  // `t` may be invalid from here on
  }
  std::erase_if(tweens_, [](const Tween& t) { return t.ended; });
}

}  // namespace engine
