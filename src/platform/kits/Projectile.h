// A projectile: a bullet that flies straight along its object's forward
// direction, moved every physics step by a sphere cast swept from where it
// was to where it goes, so it cannot pass through a thin wall however fast
// it flies. It carries a damage value and a friendly tag: what carries the
// friendly tag (itself or on a parent) is flown through; anything else stops the bullet, and a
// Damageable on what it hit (or on its parents) gets receiveDamage(damage).
//
// The bullet takes its first step as soon as it is enabled (inside the spawn
// call), before whoever fired it turns it or sets its damage; a hit within
// that first step uses the template's damage and the rotation it was spawned
// with. After a hit, or once its lifetime or range is over, it spawns its hit
// effect (if any) and goes: released to the ObjectPool when it came from it,
// destroyed otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/RaycastHit.h"

namespace engine {

class Object;

class Projectile : public Script {
 public:
  // ---- Settings (the template sets them; the shooter may change damage) ---------------
  [[nodiscard]] float damage() const { return damage_; }
  void setDamage(float damage) { damage_ = damage; }
  [[nodiscard]] const std::string& friendlyTag() const { return friendlyTag_; }
  void setFriendlyTag(std::string tag) { friendlyTag_ = std::move(tag); }
  // Metres per second along the forward direction.
  [[nodiscard]] float speed() const { return speed_; }
  void setSpeed(float speed) { speed_ = speed; }
  // Radius of the swept sphere.
  [[nodiscard]] float radius() const { return radius_; }
  void setRadius(float radius) { radius_ = radius; }
  // Seconds of flight and metres of travel before the bullet goes unspent.
  [[nodiscard]] float lifetime() const { return lifetime_; }
  void setLifetime(float seconds) { lifetime_ = seconds; }
  [[nodiscard]] float maxDistance() const { return maxDistance_; }
  void setMaxDistance(float metres) { maxDistance_ = metres; }
  // Layers the bullet can hit.
  [[nodiscard]] uint32_t layerMask() const { return layerMask_; }
  void setLayerMask(uint32_t mask) { layerMask_ = mask; }
  // Template spawned (from the pool) where the bullet hits; empty: none.
  [[nodiscard]] const std::string& hitEffect() const { return hitEffect_; }
  void setHitEffect(std::string path) { hitEffect_ = std::move(path); }
  // Called on every hit, after the Damageable (for sounds, tests, effects).
  void setOnHit(std::function<void(const RaycastHit&)> onHit) { onHit_ = std::move(onHit); }

  // ---- State ----------------------------------------------------------------------------------
  // Whether the bullet has hit something in this flight, and what.
  [[nodiscard]] bool hasHit() const { return hit_; }
  [[nodiscard]] Object* hitObject() const { return hitObject_.get(); }
  [[nodiscard]] float travelled() const { return travelled_; }
  // Advances the flight by `dt` seconds now (what each physics step does).
  void advance(float dt);

 protected:
  // Resets the flight and takes the first step.
  void onEnable() override;
  void onPhysicsStep() override;

 private:
  void finish();
  void leave();

  float damage_ = 10.0f;
  std::string friendlyTag_;
  float speed_ = 120.0f;
  float radius_ = 0.05f;
  float lifetime_ = 3.0f;
  float maxDistance_ = 300.0f;
  uint32_t layerMask_ = kDefaultRaycastLayers;
  std::string hitEffect_;
  std::function<void(const RaycastHit&)> onHit_;
  bool hit_ = false;
  bool done_ = false;
  bool inFirstStep_ = false;
  bool releasePending_ = false;
  float age_ = 0.0f;
  float travelled_ = 0.0f;
  Ref<Object> hitObject_;
};

}  // namespace engine
