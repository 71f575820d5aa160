// Builders shared by the creature, projectile and pool tests: creature kinds
// of each temperament, a target that records the damage it takes, hook
// probes, and small physics scenes.
#pragma once

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/kits/Damageable.h"
#include "platform/kits/creature/Creature.h"
#include "platform/kits/creature/CreatureHooks.h"
#include "platform/kits/creature/CreatureSystem.h"
#include "platform/kits/nav/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"

namespace creaturetest {

using namespace engine;

inline constexpr double kFrame = 0.02;  // one physics step per frame

// What a melee bite or a bullet lands on: records every amount.
class DamageProbe : public Script, public Damageable {
 public:
  void receiveDamage(float amount) override { hits.push_back(amount); }
  [[nodiscard]] float total() const {
    float t = 0;
    for (float h : hits) t += h;
    return t;
  }
  std::vector<float> hits;
};

inline CreatureKind preyKind() {
  CreatureKind k;
  k.name = "gazelle";
  k.temperament = Temperament::Prey;
  k.health = 40;
  k.walkSpeed = 1.5f;
  k.runSpeed = 7.0f;
  k.sightRange = 25.0f;
  k.safeDistance = 35.0f;
  k.deathSound = AudioClip::make("gazelle-death", 1.0);
  return k;
}

inline CreatureKind predatorKind() {
  CreatureKind k;
  k.name = "lion";
  k.temperament = Temperament::Predator;
  k.health = 120;
  k.walkSpeed = 1.5f;
  k.runSpeed = 6.0f;
  k.sightRange = 30.0f;
  AttackType bite;
  bite.animation = "Bite";
  bite.delay = 0.3f;
  bite.duration = 0.8f;
  bite.range = 2.0f;
  bite.damage = 12;
  k.attacks = {bite};
  k.attackSpeed = 1.0f;
  return k;
}

inline CreatureKind hunterKind() {
  CreatureKind k;
  k.name = "hunter";
  k.temperament = Temperament::Hunter;
  k.health = 60;
  k.walkSpeed = 1.4f;
  k.runSpeed = 4.0f;
  k.sightRange = 40.0f;
  k.fieldOfView = 360.0f;
  k.keepDistanceMin = 10.0f;
  k.keepDistanceMax = 30.0f;
  AttackType shot;
  shot.animation = "Shoot";
  shot.delay = 0.5f;
  shot.duration = 1.0f;
  shot.range = 35.0f;
  shot.damage = 4;
  shot.ranged = true;
  k.attacks = {shot};
  k.attackSpeed = 0.5f;
  return k;
}

// A creature of `kind` standing at `at`, with a capsule, an animator and an
// audio source; a navigation agent when asked.
inline Creature* makeCreature(Engine& e, const CreatureKind& kind, Vec3 at, bool agent = false,
                              const char* name = "Creature") {
  Object* o = e.createObject(name, nullptr, false);
  o->setTag("Animal");
  o->transform().setPosition(at);
  auto* cap = o->addComponent<CapsuleCollider>();
  cap->setRadius(0.4f);
  cap->setHeight(1.4f);
  cap->setCenter({0, 0.7f, 0});
  o->addComponent<Animator>();
  o->addComponent<AudioSource>();
  if (agent) o->addComponent<NavMeshAgent>();
  auto* c = o->addComponentWith<Creature>([&](Creature& cr) { cr.setKind(kind); });
  o->setActive(true);
  return c;
}

// The player: a tagged capsule carrying a DamageProbe.
inline DamageProbe* makePlayer(Engine& e, Vec3 at) {
  Object* o = e.createObject("Player");
  o->setTag("Player");
  o->transform().setPosition(at);
  auto* cap = o->addComponent<CapsuleCollider>();
  cap->setRadius(0.4f);
  cap->setHeight(1.8f);
  cap->setCenter({0, 0.9f, 0});
  return o->addComponent<DamageProbe>();
}

// A static box of `size` centred at `at`.
inline BoxCollider* makeBox(Engine& e, Vec3 at, Vec3 size, const char* name = "Wall") {
  Object* o = e.createObject(name);
  o->transform().setPosition(at);
  auto* box = o->addComponent<BoxCollider>();
  box->setSize(size);
  return box;
}

}  // namespace creaturetest
