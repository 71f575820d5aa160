// A thrown grenade: flies along a ballistic arc (a swept ray each physics step,
// so it cannot pass through the ground), and bursts when its fuse runs out or,
// when set to, on its first impact. The burst damages every live creature
// within its radius through the creature's damage routine, less with
// distance, and is a loud noise to every creature that can hear it.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace savanna {

class Grenade : public engine::Script {
 public:
  // ---- Set by the thrower (from its data) ------------------------------------------------
  engine::Vec3 velocity;
  float fuseSeconds = 2.5f;
  float blastRadius = 6.0f;
  int blastDamage = 120;             // at the centre
  float edgeDamageFraction = 0.25f;  // share of blastDamage at the edge of the radius
  bool burstOnImpact = true;
  float gravity = -9.81f;
  engine::Ref<engine::Object> thrower;  // its colliders never stop the grenade
  engine::AudioClipRef burstSound;      // played where it bursts

  // The damage dealt `distance` metres from the burst (0 beyond the radius).
  [[nodiscard]] int damageAt(float distance) const;
  // Bursts now, where the grenade is (once).
  void burst();
  [[nodiscard]] bool hasBurst() const { return burst_; }
  [[nodiscard]] bool resting() const { return resting_; }

 protected:
  // A pooled grenade flies again.
  void onEnable() override;
  void onPhysicsStep() override;

 private:
  float age_ = 0.0f;
  bool burst_ = false;
  bool resting_ = false;
};

}  // namespace savanna
