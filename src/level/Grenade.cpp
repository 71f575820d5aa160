/*
 * Flies a thrown grenade and sets it off. Each physics step ages the fuse first, then moves the
 * grenade along a ray-tested arc until it hits something, where it either bursts or comes to rest.
 * The burst damages creatures in range, plays the effects, makes a noise and finally gives the
 * object back to its pool or destroys it; enabling resets the state, so a pooled grenade can be
 * thrown again.
 */
#include "level/Grenade.h"

#include <cmath>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/kits/Effects.h"
#include "platform/kits/ObjectPool.h"
#include "platform/kits/creature/Creature.h"
#include "platform/kits/creature/CreatureSystem.h"
#include "platform/physics/PhysicsWorld.h"

namespace savanna {

void Grenade::onEnable() {
  age_ = 0.0f;
  burst_ = false;
  resting_ = false;
  engine::Effects::of(engine()).thrown(object());
}

// Damage falls linearly from full at the centre to edgeDamageFraction at the rim. With blastDamage
// 100, fraction 0.25 and radius 8, a distance of 4 gives a share of 0.625 and 63 damage.
int Grenade::damageAt(float distance) const {
  if (blastRadius <= 0.0f || distance > blastRadius) return 0;
  float t = distance / blastRadius;
  float share = 1.0f + (edgeDamageFraction - 1.0f) * t;
  return static_cast<int>(std::lround(static_cast<float>(blastDamage) * share));
}

void Grenade::onPhysicsStep() {
  if (burst_) return;
  auto dt = static_cast<float>(engine().deltaTime());
  age_ += dt;
  if (age_ >= fuseSeconds) {
    burst();
    return;
  }
  // Tested after the fuse, so a grenade lying still goes off on time.
  if (resting_) return;
  engine::Vec3 from = transform().position();
  // The step uses the velocity from before gravity is added, which makes it exact for constant
  // acceleration.
  engine::Vec3 step = velocity * dt + engine::Vec3{0.0f, 0.5f * gravity * dt * dt, 0.0f};
  velocity.y += gravity * dt;
  float length = step.length();
  if (length < engine::kEpsilon) return;
  auto hit =
      engine::PhysicsWorld::of(engine()).raycast(from, step, length, engine::kDefaultRaycastLayers,
                                                 engine::TriggerQuery::Ignore, thrower.get());
  if (!hit) {
    transform().setPosition(from + step);
    return;
  }
  transform().setPosition(hit->point + hit->normal * 0.05f);
  if (burstOnImpact) {
    burst();
  } else {
    resting_ = true;
    velocity = {};
  }
}

void Grenade::burst() {
  if (burst_) return;
  // Set before any damage is dealt, so a hook that leads back here cannot burst it twice.
  burst_ = true;
  engine::Engine& e = engine();
  engine::Vec3 at = transform().position();
  // Damage can end creatures' lives (and their hooks can change the list).
  std::vector<engine::Ref<engine::Creature>> inRange;
  for (engine::Creature* c : engine::CreatureSystem::of(e).creatures()) {
    if (!c->isDead() && distance(c->transform().position(), at) <= blastRadius)
      inRange.emplace_back(c);
  }
  for (const auto& ref : inRange) {
    engine::Creature* c = ref.get();
    // An earlier hit in this loop may have removed or killed this creature.
    if (!c || c->isDead()) continue;
    int dmg = damageAt(distance(c->transform().position(), at));
    if (dmg > 0) c->damage(dmg, engine::TargetType::Player);
  }
  e.record("grenade.burst", object().name(), {}, static_cast<double>(inRange.size()));
  engine::Effects::of(e).burst(object(), at, blastRadius);
  if (burstSound) {
    // The grenade itself goes back to its pool at once; the blast is heard from a
    // short-lived emitter left where it burst.
    engine::Object* blast = e.createObject("GrenadeBlast");
    blast->transform().setPosition(at);
    auto* voice = blast->addComponent<engine::AudioSource>();
    voice->setSpatial(true);
    voice->setDistances(6.0f, 320.0f);
    voice->playOneShot(burstSound);
    e.destroy(blast, burstSound->length());
  }
  engine::CreatureSystem::of(e).noise(at, 1.0f, thrower.get());
  // Kept last because the steps above still use this object.
  if (getComponent<engine::PoolMember>()) {
    engine::ObjectPool::of(e).release(&object());
  } else {
    e.destroy(&object());
  }
}

}  // namespace savanna
