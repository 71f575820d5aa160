/*
 * Stores stats in a list searched by id and regenerates them every frame. Lowering a value through
 * setValue or modify restarts its sinceDrop clock, which onFrame advances and compares with the
 * delay.
 */
#include "platform/kits/Stats.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace engine {

Stat& Stats::add(int id, float value, float max, float regenRate, float regenDelay) {
  Stat* s = find(id);
  // A new entry can move the others in memory, so references and pointers obtained earlier must
  // not be kept across it.
  if (!s) s = &stats_.emplace_back();
  *s = Stat{id, value, max, regenRate, regenDelay, 0.0f};
  return *s;
}

Stat* Stats::find(int id) {
  for (Stat& s : stats_) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

const Stat* Stats::find(int id) const {
  for (const Stat& s : stats_) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

float Stats::value(int id) const {
  const Stat* s = find(id);
  return s ? s->value : 0.0f;
}

float Stats::max(int id) const {
  const Stat* s = find(id);
  return s ? s->max : 0.0f;
}

bool Stats::setValue(int id, float value) {
  Stat* s = find(id);
  if (!s) return false;
  // The comparison needs the old value, so it comes before the assignment.
  if (value < s->value) s->sinceDrop = 0.0f;
  s->value = value;
  return true;
}

bool Stats::modify(int id, float delta) {
  Stat* s = find(id);
  if (!s) return false;
  if (delta > 0.0f) {
    // Growth stops at the maximum but never takes away what is already above it.
    s->value = std::max(s->value, std::min(s->value + delta, s->max));
  } else if (delta < 0.0f) {
    s->value += delta;
    s->sinceDrop = 0.0f;
  }
  return true;
}

void Stats::onFrame() {
  const float dt = static_cast<float>(engine().deltaTime());
  for (Stat& s : stats_) {
    s.sinceDrop += dt;
    // Skipping values at or above max also keeps the min below from lowering them.
    if (s.regenRate <= 0.0f || s.value >= s.max || s.sinceDrop < s.regenDelay) continue;
    s.value = std::min(s.max, s.value + s.regenRate * dt);
  }
}

}  // namespace engine
