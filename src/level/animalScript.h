// The animal record of a creature: its kind, the spawn point that made it, and
// the one-time death report (off-screen arrow removed, kill counted by the
// tally, replacement asked of the spawn point). It is also the creature's
// hit stop: a creature hit while it walks a path stands frozen in alert-idle
// for 1.5 s after the last hit.
#pragma once

#include "level/AnimalType.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/kits/creature/CreatureHooks.h"

namespace engine {
class NavMeshAgent;
}  // namespace engine

namespace savanna {

class waveManager;

class animalScript : public engine::Script,
                     public engine::CreatureDeathListener,
                     public engine::CreatureHitListener {
 public:
  // Seconds a hit creature stands still after the last hit.
  static constexpr double kHitStopSeconds = 1.5;
  // Period of the animation freeze during a hit stop.
  static constexpr double kFreezePeriod = 0.1;

  // The spawn point that created this animal; empty for one placed in the scene.
  engine::Ref<::savanna::waveManager> waveManager;
  // The animal's kind (editor data).
  AnimalType nam = AnimalType::All;

  // The one-time death report; later calls do nothing.
  void IMDEAD();
  [[nodiscard]] bool isDead() const { return isDead_; }

  // Creature kit hooks: death reports, the hit reaction restarts the hit stop.
  void onCreatureDeath(engine::Creature& creature) override;
  void onCreatureHitReaction(engine::Creature& creature) override;
  // True while a hit stop holds the creature.
  [[nodiscard]] bool holding() const { return holding_; }

 protected:
  // Gives the animal a minimap blip of its kind.
  void onCreate() override;
  // A pooled animal lives again: its death may be reported again.
  void onEnable() override;

 private:
  engine::Sequence hitStop(engine::Ref<engine::Creature> creature);
  engine::Sequence freezeAnimation(engine::Ref<engine::Creature> creature);
  // Ends a hold: the agent moves again and the freeze stops.
  void release();

  bool isDead_ = false;
  bool holding_ = false;
  engine::Ref<engine::Creature> held_;
  engine::SequenceId hitStopSeq_ = 0;
  engine::SequenceId freezeSeq_ = 0;
};

}  // namespace savanna
