// The gun of a hostile hunter: replaces the hunter creature's first attack
// type with a burst of 3 to 6 bullets, 0.3 s apart, at its target. Each bullet
// is a projectile whose damage the gun sets; shot sounds rotate over five
// audio sources so that they overlap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/kits/creature/CreatureHooks.h"

namespace engine {
class Transform;
}  // namespace engine

namespace savanna {

class HunterBulletFire : public engine::Script, public engine::CreatureFirstAttack {
 public:
  // Shot sources made on the first frame, and their volume.
  static constexpr int kGunSources = 5;
  static constexpr float kGunVolume = 0.8f;
  // Seconds before each shot of a burst.
  static constexpr double kShotInterval = 0.3;
  // Shots per burst, inclusive.
  static constexpr int kMinShots = 3;
  static constexpr int kMaxShots = 6;

  float hunterBulletPosOffset = 0.5f;  // height added to the target's position to aim at
  float Damage = 4.0f;                 // damage carried by each bullet
  float inaccuracy = 1.0f;             // largest pitch and yaw deviation, degrees
  std::string bulletObject;            // bullet template; its root carries a Projectile
  engine::AudioClipRef FireSound;      // optional shot sound
  engine::Quat fireRotation;           // the firing rotation last computed
  std::vector<engine::Ref<engine::AudioSource>> gunSound;
  int32_t curFireSoundIndex = 0;

  // Fires one bullet from `bulletSpawn` toward `Target`.
  void FireBullet(engine::Transform& Target, engine::Transform& bulletSpawn);
  // Plays FireSound once on the next gun source.
  void fireSoundEnemy();

  // The burst, run inside the creature's attack sequence.
  engine::Sequence performFirstAttack(engine::Creature& creature) override;

 protected:
  void onFirstFrame() override;

 private:
  engine::Sequence burst(engine::Ref<engine::Creature> creature);
};

}  // namespace savanna
