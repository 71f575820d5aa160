#include "platform/kits/creature/CreatureSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/kits/Damageable.h"
#include "platform/kits/creature/Creature.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsLayers.h"

namespace engine {

CreatureSystem& CreatureSystem::of(Engine& engine) {
  CreatureSystem& s = engine.system<CreatureSystem>();
  s.engine_ = &engine;
  return s;
}

Object* CreatureSystem::tagged(const std::string& tag, double now) {
  TagCache* entry = nullptr;
  for (TagCache& t : tagCache_) {
    if (t.tag == tag) entry = &t;
  }
  if (!entry) entry = &tagCache_.emplace_back(TagCache{tag, {}, -1.0});
  Object* o = entry->object.get();
  if (o && o->activeInHierarchy() && !o->isDoomed() && o->compareTag(tag)) return o;
  if (now >= entry->nextLookup) {
    entry->nextLookup = now + 0.5;
    entry->object = engine_->findWithTag(tag);
  }
  o = entry->object.get();
  return (o && o->activeInHierarchy() && !o->isDoomed()) ? o : nullptr;
}

void CreatureSystem::noise(Vec3 position, float loudness, Object* source) {
  // Hearing may start a flight that raises no noise of its own, but a death
  // heard here could: walk a copy so the list may change underneath.
  std::vector<Creature*> listeners = creatures_;
  std::vector<Ref<Creature>> refs(listeners.begin(), listeners.end());
  for (auto& ref : refs) {
    Creature* c = ref.get();
    if (!c || c->isDead() || !c->isActiveAndEnabled()) continue;
    const float range = c->kind().hearingRange * loudness;
    if ((c->transform().position() - position).sqrLength() > range * range) continue;
    c->hearNoise(position, loudness, source);
  }
}

size_t CreatureSystem::aliveCount() const {
  size_t n = 0;
  for (const Creature* c : creatures_) {
    if (!c->isDead()) ++n;
  }
  return n;
}

const std::vector<CreatureSystem::Cover>& CreatureSystem::covers(double now) {
  if (now < nextCoverLookup_) return covers_;
  // Props come and go with a level's ground, which is built after the scene
  // loads: a few seconds' staleness costs nothing.
  nextCoverLookup_ = now + 5.0;
  covers_.clear();
  for (Collider* c : engine_->findObjectsOfType<Collider>()) {
    if (!c->enabled() || c->isTrigger() || c->attachedRigidbody()) continue;
    if (c->shape() == ColliderShape::Heightfield || c->shape() == ColliderShape::Mesh) continue;
    Object& o = c->object();
    if (((1u << (o.layer() & 31)) & kDefaultRaycastLayers) == 0) continue;
    if (o.getComponentInParent<Creature>() || o.getComponentInParent<Damageable>()) continue;
    const Bounds b = c->bounds();
    const float radius = std::max(b.extents.x, b.extents.z);
    if (b.size().y < 1.0f || radius > 1.5f || radius < 0.15f) continue;
    covers_.push_back({{b.center.x, b.min().y, b.center.z}, radius});
  }
  return covers_;
}

void CreatureSystem::add(Creature& c) {
  if (c.registrySlot_ >= 0) return;
  c.registrySlot_ = static_cast<int>(creatures_.size());
  creatures_.push_back(&c);
}

void CreatureSystem::remove(Creature& c) {
  const int slot = c.registrySlot_;
  if (slot < 0 || slot >= static_cast<int>(creatures_.size()) || creatures_[slot] != &c) return;
  // Swap-remove keeps removal O(1); the order of the list carries no meaning.
  Creature* last = creatures_.back();
  creatures_[slot] = last;
  last->registrySlot_ = slot;
  creatures_.pop_back();
  c.registrySlot_ = -1;
}

void CreatureSystem::sceneUnloaded(Engine&) {
  // Creatures kept across the load stay listed; the scene's others are gone.
  std::vector<Creature*> kept;
  for (Creature* c : creatures_) {
    c->registrySlot_ = -1;
    if (c->object().isPersistent() && !c->isDoomed()) kept.push_back(c);
  }
  creatures_.clear();
  for (Creature* c : kept) add(*c);
  tagCache_.clear();
  covers_.clear();
  nextCoverLookup_ = -1.0;
}

}  // namespace engine
