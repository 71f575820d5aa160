// The points where the creature kit reaches the game. A game component on the
// creature's object implements one of these; the kit finds it among the
// object's components when the moment comes (every implementing component is
// called, in the order they were added; a disabled script is skipped).
#pragma once

#include "platform/core/Sequence.h"

namespace engine {

class Creature;

// A creature's death. Called from the damage routine once the health has
// fallen below 1, after the creature's colliders and navigation are off (a
// stop the game put on the agent is already released), its
// movement sequences are stopped and its death sound and animation have
// started, and before the kit's own death sequence (the body stays a few
// seconds, then is released). The damage routine does not guard against
// damage after death, so a dead creature that is hit again reports again:
// listeners that count kills ignore repeats.
class CreatureDeathListener {
 public:
  virtual ~CreatureDeathListener() = default;
  virtual void onCreatureDeath(Creature& creature) = 0;
};

// Performs the creature's first attack type in place of the kit's own ranged
// or melee attack. The kit has played the attack animation, remembered the
// target's position, waited the attack's delay and counted the attack; it then
// runs the returned sequence to its end inside the creature's attack sequence,
// and finishes the attack as usual. Stopping the attack sequence (the creature
// dies, or its object goes) ends the returned sequence too, at its current
// wait: write it as a member coroutine so it also ends if its own script goes.
//
//   Sequence HunterBulletFire::performFirstAttack(Creature& c) override {
//     int shots = rng.range(3, 7);
//     for (int i = 0; i < shots; ++i) {
//       co_await waitSeconds(0.3);
//       FireBullet(c.target(), c.rangedAttackPoint());
//     }
//   }
class CreatureFirstAttack {
 public:
  virtual ~CreatureFirstAttack() = default;
  virtual Sequence performFirstAttack(Creature& creature) = 0;
};

// A hit reaction was just played (the kit plays none while the creature's
// walk flag is on, and none on the killing blow). Called from the damage
// routine, after the reaction's animation trigger is set.
class CreatureHitListener {
 public:
  virtual ~CreatureHitListener() = default;
  virtual void onCreatureHitReaction(Creature& creature) = 0;
};

}  // namespace engine
