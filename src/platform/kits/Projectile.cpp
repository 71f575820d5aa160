/*
 * Flies a bullet by sweeping a sphere ahead of it and ending the flight at the first collider that
 * counts. onEnable resets the flight and makes the first advance, and onPhysicsStep makes the
 * later ones. A flight that ends goes through finish, which calls leave at once or, during the
 * first step, leaves it to the next physics step.
 */
#include "platform/kits/Projectile.h"

#include <algorithm>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/kits/Damageable.h"
#include "platform/kits/Effects.h"
#include "platform/kits/ObjectPool.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {
namespace {

// Whether `o` or one of its parents carries `tag`.
bool carriesTag(const Object& o, const std::string& tag) {
  for (const Object* p = &o; p; p = p->parent()) {
    if (p->compareTag(tag)) return true;
  }
  return false;
}

}  // namespace

void Projectile::onEnable() {
  hit_ = false;
  done_ = false;
  releasePending_ = false;
  age_ = 0.0f;
  travelled_ = 0.0f;
  hitObject_.reset();
  // The first step belongs to the spawn itself: a bullet fired point-blank
  // hits before whoever fired it has touched it.
  inFirstStep_ = true;
  advance(static_cast<float>(engine().fixedStep()));
  inFirstStep_ = false;
}

void Projectile::onPhysicsStep() {
  if (releasePending_) {
    releasePending_ = false;
    leave();
    return;
  }
  advance(static_cast<float>(engine().deltaTime()));
}

void Projectile::advance(float dt) {
  if (done_ || dt <= 0.0f) return;
  Transform& t = transform();
  const Vec3 from = t.position();
  const Vec3 dir = t.forward();
  // The step is cut to the range left: at speed 120 a 0.02 s step covers 2.4 m, but only 1 m once
  // 299 of 300 are travelled.
  const float length = std::max(0.0f, std::min(speed_ * dt, maxDistance_ - travelled_));
  static thread_local std::vector<RaycastHit> hits;
  if (length > 0.0f) {
    PhysicsWorld::of(engine()).sphereCastAll(from, radius_, dir, hits, length, layerMask_,
                                             TriggerQuery::Ignore);
    // The first hit that passes the filters wins, so this relies on the nearest coming first in
    // the list.
    for (const RaycastHit& h : hits) {
      Collider* c = h.collider.get();
      if (!c) continue;
      Object& o = c->object();
      if (&o == &object() || o.isChildOf(object())) continue;
      if (!friendlyTag_.empty() && carriesTag(o, friendlyTag_)) continue;
      hit_ = true;
      hitObject_ = &o;
      travelled_ += h.distance;
      // The flight state and position are settled before damage, effects and the callback run, so
      // those see the bullet where it stopped.
      t.setPosition(from + dir * h.distance);
      if (auto* target = o.getComponentInParent<Damageable>()) target->receiveDamage(damage_);
      Effects::of(engine()).hit(h.point, h.normal, &o);
      if (onHit_) onHit_(h);
      if (!hitEffect_.empty()) {
        ObjectPool::of(engine()).spawn(hitEffect_, h.point, Quat::lookRotation(h.normal));
      }
      finish();
      return;
    }
  }
  travelled_ += length;
  t.setPosition(from + dir * length);
  age_ += dt;
  if (age_ >= lifetime_ || travelled_ >= maxDistance_) finish();
}

void Projectile::finish() {
  done_ = true;
  // Inside the spawn call the bullet is left in place for its shooter; it
  // goes at the next step.
  if (inFirstStep_) {
    releasePending_ = true;
    return;
  }
  leave();
}

void Projectile::leave() {
  // Carrying a PoolMember is what marks a bullet as pooled; onEnable clears its state for the next
  // flight.
  if (object().getComponent<PoolMember>()) {
    ObjectPool::of(engine()).release(&object());
  } else {
    engine().destroy(&object());
  }
}

}  // namespace engine
