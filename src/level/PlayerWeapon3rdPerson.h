// The player character's attack. A press of the fire control (read in the
// physics step) casts four short rays forward and remembers the first hit;
// `attackDelay` seconds later (in the frame update) the hit is applied (never
// once the character has died: a dead character takes no press either): a
// creature whose tag is listed takes damage through its damage routine, and
// blood or surface effects and impact sounds are produced. A cool-down of
// `attackTime` seconds separates shots. The layers a shot can hit are copied
// from the level controller when the script starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/physics/RaycastHit.h"

namespace savanna {

class PlayerWeapon3rdPerson : public engine::Script {
 public:
  // The virtual button of the on-screen fire control.
  static constexpr const char* kAttackButton = "Attack";

  // ---- Editor data and run-time state, in declaration order ------------------------------
  uint32_t layerMask = 0;   // replaced on the first frame by the level controller's mask
  bool attack = false;      // not consulted
  std::string bloodEffect;  // template spawned where a creature is hit (and on the player)
  bool useBloodEffect = false;
  bool useHitEffect = false;
  std::string hitOtherEffect;   // template spawned where a surface is hit
  float attackDistance = 4.0f;  // length of each ray
  float attackDelay = 0.0f;     // seconds from the press to the hit
  int32_t damage = 5;           // damage of the next shot
  int32_t MinDamage = 5;        // smallest damage, included
  int32_t MaxDamage = 10;       // damage bound, excluded
  float attackTime = 1.0f;      // cool-down after an applied or missed shot
  bool useImpactSounds = true;
  bool useImpactOtherSounds = true;
  std::vector<engine::AudioClipRef> impactSoundsOther;  // not consulted
  bool calculatedHit = false;                           // a hit is pending
  engine::RaycastHit hit;                               // the pending hit
  float timer = 0.0f;                                   // seconds since the pending hit was found
  float attackTimer = 0.0f;  // seconds since the last shot ended; grows while idle
  engine::Ref<engine::AudioSource> _audioSource;
  bool audioDisabled = false;  // no audio source: no impact sounds
  float attackSoundTimer = 0.0f;
  bool useAttackSound = false;
  std::vector<engine::AudioClipRef> attackSounds;
  std::vector<engine::AudioClipRef> impactSounds;
  std::vector<engine::AudioClipRef> impactOtherSounds;
  std::vector<std::string> HitTags;  // tags that count as shootable animals
  // How loud an accepted press is to the creatures around (0: silent).
  float attackNoiseLoudness = 0.5f;

 protected:
  void onFirstFrame() override;
  // Press: reads the fire control and casts the rays.
  void onPhysicsStep() override;
  // Apply: advances the timers and applies a pending hit.
  void onFrame() override;

 private:
  [[nodiscard]] bool firePressed() const;
  void playRandom(const std::vector<engine::AudioClipRef>& clips);
};

}  // namespace savanna
