/*
 * Turns a click into a grenade in flight. ThrowGrenade checks first, so a dead character or an
 * empty stock spends nothing; it then takes one grenade, works out the release point and velocity,
 * obtains an object and copies this thrower's settings onto it. connectButton only routes clicks
 * there and drops the returned pointer.
 */
#include "level/GrenadeThrower.h"

#include "level/Grenade.h"
#include "level/PlayerHealth.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/ObjectPool.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonWiring.h"
#include "progress/AnimalsStoreController.h"

namespace savanna {

Grenade* GrenadeThrower::ThrowGrenade() {
  // Neither thrown nor offered: the dead character's level is lost.
  if (PlayerHealth::characterDead(object())) return nullptr;
  engine::Engine& e = engine();
  AnimalsStoreController* arsenal = AnimalsStoreController::Instance();
  if (!arsenal || arsenal->GetGrenadeCount() < 1) {
    e.record("grenade.offer");
    if (openGrenadeOffer) openGrenadeOffer();
    return nullptr;
  }
  arsenal->consumeGrenade(1);
  const engine::Transform& t = transform();
  engine::Vec3 at = t.position() + engine::Vec3{0.0f, releaseHeight, 0.0f};
  engine::Vec3 flat = t.forward();
  flat.y = 0.0f;
  flat = flat.normalized();
  // Facing straight up or down leaves no horizontal part, so the world's forward stands in;
  // otherwise the grenade would get no forward speed.
  if (flat.sqrLength() < engine::kEpsilon) flat = engine::Vec3::forward();
  float rad = throwAngle * engine::kDeg2Rad;
  // At 14 m/s and 35 degrees this gives about 11.5 m/s forward and 8.0 m/s up.
  engine::Vec3 velocity =
      flat * (std::cos(rad) * throwSpeed) + engine::Vec3{0.0f, std::sin(rad) * throwSpeed, 0.0f};

  engine::Object* o = nullptr;
  if (!grenadeTemplate.empty()) {
    o = engine::ObjectPool::of(e).spawn(grenadeTemplate, at, engine::Quat::lookRotation(flat));
  } else {
    o = e.createObject("Grenade");
    o->transform().setPositionAndRotation(at, engine::Quat::lookRotation(flat));
  }
  if (!o) return nullptr;
  Grenade* g = o->getComponent<Grenade>();
  if (!g) g = o->addComponent<Grenade>();
  // A pooled object may still carry an earlier throw's values, so these are written again at each
  // throw.
  g->velocity = velocity;
  g->fuseSeconds = fuseSeconds;
  g->blastRadius = blastRadius;
  g->blastDamage = blastDamage;
  g->edgeDamageFraction = edgeDamageFraction;
  g->burstOnImpact = burstOnImpact;
  g->thrower = &object();
  g->burstSound = burstSound;
  e.record("grenade.throw", object().name());
  return g;
}

void GrenadeThrower::connectButton(engine::Button* button) {
  bindClick(button, this, "GrenadeThrower.ThrowGrenade()",
            [](GrenadeThrower& g) { g.ThrowGrenade(); });
}

}  // namespace savanna
