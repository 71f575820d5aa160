/*
 * Reports a creature's death once and freezes a creature that is hit while following a path. A hit
 * starts hitStop, which stops the agent and runs freezeAnimation beside it until release ends
 * both. Another hit, or death, releases a running hold first.
 */
#include "level/animalScript.h"

#include "level/GameManager.h"
#include "level/LevelManager.h"
#include "level/OffScreenObject.h"
#include "level/waveManager.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/kits/Minimap.h"
#include "platform/kits/creature/Creature.h"
#include "platform/kits/nav/NavMeshAgent.h"

namespace savanna {

void animalScript::onCreate() {
  if (!getComponent<engine::MinimapMarker>()) {
    object().addComponent<engine::MinimapMarker>()->setKind(static_cast<int>(nam));
  }
}

void animalScript::onEnable() {
  isDead_ = false;
  holding_ = false;
  held_.reset();
}

void animalScript::IMDEAD() {
  if (isDead_) return;
  // Set before the calls out, so a death reported again from inside them returns at once.
  isDead_ = true;
  if (auto* indicator = getComponent<OffScreenObject>())
    indicator->RemoveObjectFromScreenAfterDead();
  GameManager* game = GameManager::Instance();
  if (game && game->levelManager) game->levelManager->AnimalHunted(nam);
  if (waveManager) waveManager->spawnAfterDeathDelay();
}

void animalScript::onCreatureDeath(engine::Creature&) {
  if (holding_) release();
  stopSequence(hitStopSeq_);
  IMDEAD();
}

void animalScript::onCreatureHitReaction(engine::Creature& creature) {
  // The interrupted hold is released first, so the new sequence finds the
  // creature moving and holds it again.
  if (holding_) release();
  stopSequence(hitStopSeq_);
  hitStopSeq_ = startSequence(hitStop(engine::Ref<engine::Creature>(&creature)));
}

engine::Sequence animalScript::hitStop(engine::Ref<engine::Creature> creature) {
  engine::NavMeshAgent* agent = creature ? creature->agent() : nullptr;
  // An agent without a path or already stopped is not held, so the hit does not later restart one
  // that something else had stopped.
  if (agent && agent->hasPath() && !agent->isStopped()) {
    engine::Log::debug("wait for hit");
    engine::CreatureAnimFlags& flags = creature->animFlags();
    flags.idle = true;
    flags.run = false;
    if (agent->enabled()) agent->setStopped(true);
    holding_ = true;
    held_ = creature;
    stopSequence(freezeSeq_);
    freezeSeq_ = startSequence(freezeAnimation(creature));
    co_await engine::waitSeconds(kHitStopSeconds);
    release();
  }
  co_await engine::waitSeconds(0.1);
}

engine::Sequence animalScript::freezeAnimation(engine::Ref<engine::Creature> creature) {
  // Rewrites the flags every 0.1 s, about 15 times in a 1.5 s hold, so a walk or run flag set in
  // between is soon cleared. The loop ends when release stops it or the creature is gone.
  for (;;) {
    co_await engine::waitSeconds(kFreezePeriod);
    if (!creature) co_return;
    engine::CreatureAnimFlags& f = creature->animFlags();
    f.walk = f.turnRight = f.turnLeft = f.idle = f.idleCombat = f.run = false;
    f.alertIdle = true;
  }
}

void animalScript::release() {
  holding_ = false;
  // The creature may be gone by now; the hold and the freeze are still ended.
  if (engine::Creature* c = held_.get()) {
    engine::NavMeshAgent* agent = c->agent();
    if (agent && agent->enabled()) agent->setStopped(false);
  }
  held_.reset();
  stopSequence(freezeSeq_);
  freezeSeq_ = 0;
  engine::Log::debug("wait for hit false");
}

}  // namespace savanna
