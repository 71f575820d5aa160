// The player's health: takes damage from bullets and creature bites, regains
// health slowly below 100, drives the health bar and "%" label, plays hit
// reactions and, when health reaches zero, the death: the in-level controls
// hidden and, 4 s of game time later, the failure reported to the level
// controller.
#pragma once

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/kits/Damageable.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace savanna {

class PlayerHealth : public engine::Script, public engine::Damageable {
 public:
  // The object whose image is the bar when none is set.
  static constexpr const char* kHealthBarName = "HealthBar";
  static constexpr const char* kGetHitTrigger = "getHit";
  static constexpr const char* kDeathBool = "DeathPlayer";
  // Seconds of game time from death to the failure report.
  static constexpr double kFailDelay = 4.0;
  // The bar's full value and the regeneration cap, whatever startingHealth is.
  static constexpr float kFullHealth = 100.0f;

  float startingHealth = 100.0f;
  float currentHealth = 100.0f;
  engine::Ref<engine::Image> healthBar;
  engine::Ref<engine::Text> healthText;
  float healthRegen = 1.5f;  // points regained per second below 100
  bool useHitSounds = false;
  bool destroyPlayerOnDeath = false;
  std::vector<engine::AudioClipRef> hitSounds;
  bool isDead = false;
  engine::Ref<engine::AudioSource> _audioSource;
  float timer = 0.0f;                        // regeneration accumulator
  engine::Ref<engine::Object> particlesPos;  // the hit effect appears 1 m above it
  engine::Ref<engine::Animator> anim;

  // Takes `damageTaken` off the health (ignored once dead).
  void DamagePlayer(float damageTaken);
  // Reports the failure to the level controller.
  void delayOnFail();
  // Does nothing.
  void stopAnim() {}

  // A bullet or a bite landed.
  void receiveDamage(float amount) override { DamagePlayer(amount); }

  // `health` as the label shows it: decimals only when it has any, then "%".
  [[nodiscard]] static std::string healthLabel(float health);
  // Whether the character `part` belongs to (the part itself or one of its
  // parents carries the health) has died. A dead character neither attacks,
  // jumps nor throws, whichever input asks for it.
  [[nodiscard]] static bool characterDead(const engine::Object& part);

 protected:
  void onCreate() override;
  void onFrame() override;
};

}  // namespace savanna
