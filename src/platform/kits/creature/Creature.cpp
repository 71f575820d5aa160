#include "platform/kits/creature/Creature.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/kits/creature/CreatureHooks.h"
#include "platform/kits/creature/CreatureSystem.h"
#include "platform/physics/Collider.h"

namespace engine {

const char* toString(CreatureState state) {
  switch (state) {
    case CreatureState::Wander:
      return "wander";
    case CreatureState::Pause:
      return "pause";
    case CreatureState::Alert:
      return "alert";
    case CreatureState::Flee:
      return "flee";
    case CreatureState::Chase:
      return "chase";
    case CreatureState::Attack:
      return "attack";
    case CreatureState::KeepDistance:
      return "keep distance";
    case CreatureState::Dead:
      return "dead";
  }
  return "?";
}

Creature::~Creature() = default;

void Creature::onCreate() {}

void Creature::onEnable() {
  health_ = kind_.health;
  state_ = CreatureState::Pause;
  flags_ = CreatureAnimFlags{};
  rng_.setSeed(engine().random().next());
  attackCount_ = 0;
  currentAttack_ = -1;
  currentDamage_ = kind_.attacks.empty() ? 0 : kind_.attacks.front().damage;
  attackSeq_ = 0;
  deathSeq_ = 0;
  for (Collider* c : object().getComponentsInChildren<Collider>(true)) c->setEnabled(true);
  CreatureSystem::of(engine()).add(*this);
}

void Creature::onDisable() {
  CreatureSystem::of(engine()).remove(*this);
}

Object* Creature::target() const {
  if (Object* t = explicitTarget_.get()) return t;
  if (Object* t = taggedTarget_.get(); t && t->activeInHierarchy()) return t;
  const double now = engine().time();
  if (now >= nextTagLookup_ && !targetTag_.empty()) {
    nextTagLookup_ = now + 1.0;
    taggedTarget_ = engine().findWithTag(targetTag_);
  }
  return taggedTarget_.get();
}

bool Creature::seesTarget() const {
  return false;
}

bool Creature::hasLineOfSight() const {
  return false;
}

void Creature::hearNoise(Vec3, float, Object*) {}

Transform& Creature::rangedAttackPoint() const {
  if (Object* p = rangedPoint_.get()) return p->transform();
  return transform();
}

NavMeshAgent* Creature::agent() const {
  return agent_.get();
}

void Creature::damage(int amount, TargetType) {
  health_ -= amount;
  if (health_ >= 1) {
    if (!flags_.walk) {
      if (auto* anim = getComponent<Animator>()) anim->setTrigger(kHitTrigger);
      if (auto* src = getComponent<AudioSource>(); src && kind_.hitSound) {
        src->playOneShot(kind_.hitSound);
      }
      for (auto* hook : object().getComponents<CreatureHitListener>()) {
        hook->onCreatureHitReaction(*this);
      }
    }
    return;
  }
  state_ = CreatureState::Dead;
  for (Collider* c : object().getComponentsInChildren<Collider>(true)) c->setEnabled(false);
  stopAllSequences();
  flags_ = CreatureAnimFlags{};
  flags_.idle = false;
  if (auto* src = getComponent<AudioSource>(); src && kind_.deathSound) {
    src->playOneShot(kind_.deathSound);
  }
  if (auto* anim = getComponent<Animator>()) {
    anim->setTrigger(kDeathTrigger);
    anim->setBool(kDeadParam, true);
  }
  for (auto* hook : object().getComponents<CreatureDeathListener>()) hook->onCreatureDeath(*this);
}

void Creature::onPhysicsStep() {}

void Creature::onLateFrame() {
  auto* anim = getComponent<Animator>();
  if (!anim) return;
  anim->setBool(kWalkParam, flags_.walk);
  anim->setBool(kTurnLeftParam, flags_.turnLeft);
  anim->setBool(kTurnRightParam, flags_.turnRight);
  anim->setBool(kIdleParam, flags_.idle);
  anim->setBool(kIdleCombatParam, flags_.idleCombat);
  anim->setBool(kAlertIdleParam, flags_.alertIdle);
  anim->setBool(kRunParam, flags_.run);
  anim->setBool(kGrazeParam, flags_.grazing);
}

}  // namespace engine
