/*
 * Records combat effects as numbered events in a bounded queue and tracks the projectiles still in
 * flight. The emitting methods pass through push, which stamps number, frame and time; readers
 * call since with their own cursor, so one reader does not consume another's events.
 */
#include "platform/kits/Effects.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace engine {

Effects& Effects::of(Engine& engine) {
  Effects& fx = engine.system<Effects>();
  fx.engine_ = &engine;
  return fx;
}

void Effects::push(EffectEvent e) {
  // Numbers start at 1, so a cursor of 0 precedes every event. After 600 events without a scene
  // unload, 89 to 600 remain, and a reader at 50 has missed 51 to 88.
  e.sequence = next_++;
  if (engine_) {
    e.frame = engine_->frameCount();
    e.time = engine_->time();
  }
  events_.push_back(std::move(e));
  while (events_.size() > kCapacity) events_.pop_front();
}

void Effects::shot(Vec3 muzzle, Vec3 aimPoint) {
  push({EffectKind::Shot, muzzle, aimPoint, 1.0f, {}});
}

void Effects::hit(Vec3 point, Vec3 normal, Object* subject, float strength) {
  push({EffectKind::Hit, point, normal, strength, Ref<Object>(subject)});
}

void Effects::thrown(Object& projectile) {
  // Drops dead references and any earlier entry for this projectile, so one thrown again is listed
  // once.
  std::erase_if(flying_, [&](const Ref<Object>& r) { return !r || r.get() == &projectile; });
  flying_.emplace_back(&projectile);
  push({EffectKind::Thrown, projectile.transform().position(), {}, 1.0f, Ref<Object>(&projectile)});
}

void Effects::burst(Object& projectile, Vec3 at, float radius) {
  std::erase_if(flying_, [&](const Ref<Object>& r) { return !r || r.get() == &projectile; });
  push({EffectKind::Burst, at, Vec3::up(), radius, Ref<Object>(&projectile)});
}

std::span<const EffectEvent> Effects::since(uint64_t& cursor) {
  // The returned span views this shared buffer, so it holds only until the next call to since, by
  // whichever reader.
  read_.clear();
  for (const EffectEvent& e : events_)
    if (e.sequence > cursor) read_.push_back(e);
  if (!read_.empty()) cursor = read_.back().sequence;
  return read_;
}

std::vector<Object*> Effects::flying() {
  std::erase_if(flying_, [](const Ref<Object>& r) { return !r; });
  std::vector<Object*> out;
  for (const Ref<Object>& r : flying_)
    if (r->activeInHierarchy()) out.push_back(r.get());
  return out;
}

void Effects::sceneUnloaded(Engine&) {
  // next_ keeps counting, so cursors held across a scene change stay valid.
  events_.clear();
  flying_.clear();
}

}  // namespace engine
