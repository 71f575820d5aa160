/*
 * Holds the character's health as one number that onFrame raises and DamagePlayer lowers, and
 * shows it on the bar and label. The blow that takes it to zero or below sets isDead, which stops
 * regeneration and further damage and which other scripts query through characterDead. The failure
 * report follows by a delayed call.
 */
#include "level/PlayerHealth.h"

#include <charconv>

#include "level/GameManager.h"
#include "level/PlayerWeapon3rdPerson.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/ObjectPool.h"
#include "platform/kits/Stats.h"

namespace savanna {

std::string PlayerHealth::healthLabel(float health) {
  char buf[32];
  // Writes the shortest text that reads back as the same float: 87 gives "87%", 62.5 gives
  // "62.5%". The buffer holds any float in that form.
  auto res = std::to_chars(buf, buf + sizeof buf, health);
  return std::string(buf, res.ptr) + "%";
}

void PlayerHealth::onCreate() {
  currentHealth = startingHealth;
  if (!healthBar) {
    if (engine::Object* bar = engine().findObject(kHealthBarName)) {
      healthBar = bar->getComponent<engine::Image>();
    }
  }
  if (healthBar) healthBar->setFillAmount(currentHealth * 0.01f);
  _audioSource = getComponent<engine::AudioSource>();
  anim = getComponent<engine::Animator>();
}

void PlayerHealth::onFrame() {
  // At 1.5 per second the timer reaches 1 about every 0.67 s. The reset drops any excess, so a
  // frame restores one point at most.
  timer += static_cast<float>(engine().deltaTime()) * healthRegen;
  if (timer >= 1.0f && currentHealth < kFullHealth && !isDead) {
    currentHealth += 1.0f;
    timer = 0.0f;
  }
  if (healthBar) {
    healthBar->setFillAmount(currentHealth * 0.01f);
    if (healthText) healthText->setText(healthLabel(currentHealth));
  }
}

void PlayerHealth::DamagePlayer(float damageTaken) {
  if (isDead) return;
  currentHealth -= damageTaken;
  // Each step below needs a part of the character; a missing part skips its
  // step only, and the death check always runs.
  if (auto* stats = getComponent<engine::Stats>())
    stats->setValue(engine::Stats::kHealth, currentHealth);
  if (healthText) healthText->setText(healthLabel(currentHealth));
  auto* weapon = getComponent<PlayerWeapon3rdPerson>();
  if (weapon && !weapon->bloodEffect.empty() && particlesPos) {
    engine::ObjectPool::of(engine()).spawn(
        weapon->bloodEffect, particlesPos->transform().position() + engine::Vec3{0.0f, 1.0f, 0.0f});
  }
  if (anim) anim->setTrigger(kGetHitTrigger);
  if (useHitSounds && _audioSource && !hitSounds.empty()) {
    int i = engine().random().range(0, static_cast<int>(hitSounds.size()));
    _audioSource->playOneShot(hitSounds[static_cast<size_t>(i)]);
  }
  if (currentHealth > 0.0f) return;
  // With this set the object goes at once, with neither the death animation nor the failure
  // report.
  if (destroyPlayerOnDeath) {
    engine().destroy(&object());
    return;
  }
  engine::Log::debug("Player has died");
  if (anim) anim->setBool(kDeathBool, true);
  if (GameManager* game = GameManager::Instance()) game->hideGameBtns();
  // Set before the delay starts, so further blows in those seconds cannot schedule a second
  // report.
  isDead = true;
  invoke(&PlayerHealth::delayOnFail, kFailDelay);
}

bool PlayerHealth::characterDead(const engine::Object& part) {
  // Searching the parents lets a child part ask too; a character without health counts as alive.
  const PlayerHealth* health = part.getComponentInParent<PlayerHealth>();
  return health && health->isDead;
}

void PlayerHealth::delayOnFail() {
  if (GameManager* game = GameManager::Instance()) game->showFail(1.0f);
}

}  // namespace savanna
