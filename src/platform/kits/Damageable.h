// Something that takes damage from the kits: a creature's melee hit lands on
// its target's Damageable, and a projectile reports its hit to the Damageable
// of what it struck. The game's components implement it (the player's health).
//
//   class PlayerHealth : public engine::Script, public engine::Damageable {
//     void receiveDamage(float amount) override { DamagePlayer(amount); }
//   };
//
// The kits look for it on the object that was hit, then on its parents.
#pragma once

namespace engine {

class Damageable {
 public:
  virtual ~Damageable() = default;
  // Called in the tick the hit happens (a projectile's hit: the physics step;
  // a melee hit: the sequence phase of the frame).
  virtual void receiveDamage(float amount) = 0;
};

}  // namespace engine
