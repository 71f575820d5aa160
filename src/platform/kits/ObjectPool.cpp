/*
 * Hands out template copies, taking a released one from the idle list for its path before
 * instantiating a new one. The PoolMember on each copy records its path and whether it is
 * released, which lets release file it under the right template.
 */
#include "platform/kits/ObjectPool.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {

ObjectPool& ObjectPool::of(Engine& engine) {
  ObjectPool& pool = engine.system<ObjectPool>();
  pool.engine_ = &engine;
  return pool;
}

Object* ObjectPool::spawn(std::string_view path, Vec3 position, Quat rotation, Object* parent) {
  Engine& e = *engine_;
  auto it = idle_.find(path);
  if (it != idle_.end()) {
    auto& list = it->second;
    while (!list.empty()) {
      Object* o = list.back().get();
      list.pop_back();
      // Idle entries can go stale while they wait; they are discarded here and the search goes on.
      if (!o || o->isDoomed()) continue;
      auto* member = o->getComponent<PoolMember>();
      if (!member || !member->released_) continue;
      member->released_ = false;
      o->transform().setPositionAndRotation(position, rotation);
      // Without a parent nothing needs moving, as release already detached the copy.
      if (parent) o->setParent(parent, true);
      o->setActive(true);
      return o;
    }
  }
  Object* o = nullptr;
  {
    // Placed inside the batch, so the copy's scripts are created where it spawns.
    Engine::CreationBatch batch(e);
    o = e.instantiate(path, nullptr);
    if (!o) return nullptr;
    o->transform().setPositionAndRotation(position, rotation);
    if (parent) o->setParent(parent, true);
    o->addComponent<PoolMember>()->path_ = std::string(path);
  }
  ++created_;
  return o;
}

void ObjectPool::release(Object* object) {
  if (!object || object->isDoomed()) return;
  auto* member = object->getComponent<PoolMember>();
  if (!member) {
    engine_->destroy(object);
    return;
  }
  // A second entry in the idle list could hand the same object to two callers.
  if (member->released_) return;
  member->released_ = true;
  // Deactivated first, so the copy is already inactive when it is detached from its parent.
  object->setActive(false);
  if (object->parent()) object->setParent(nullptr, true);
  idle_[member->path_].emplace_back(object);
}

size_t ObjectPool::idleCount(std::string_view path) const {
  auto it = idle_.find(path);
  if (it == idle_.end()) return 0;
  size_t n = 0;
  for (const auto& ref : it->second) {
    // Stale entries are skipped but stay listed; only spawn removes them.
    if (ref && !ref->isDoomed()) ++n;
  }
  return n;
}

void ObjectPool::sceneUnloaded(Engine&) {
  idle_.clear();
  created_ = 0;
}

}  // namespace engine
