/*
 * Deals the character's close-range blow in two stages. A physics step with an attack pressed
 * casts rays forward and stores what they hit; onFrame then waits attackDelay before it applies
 * effects, sounds and damage. calculatedHit links the stages: while it is set, no new rays are
 * cast and attackTimer stands still. A miss or a finished blow resets attackTimer, which must
 * reach attackTime again before the next attempt.
 */
#include "level/PlayerWeapon3rdPerson.h"

#include <algorithm>

#include "level/GameManager.h"
#include "level/PlayerHealth.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/kits/Effects.h"
#include "platform/kits/ObjectPool.h"
#include "platform/kits/creature/Creature.h"
#include "platform/kits/creature/CreatureSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace savanna {

void PlayerWeapon3rdPerson::onFirstFrame() {
  _audioSource = getComponent<engine::AudioSource>();
  audioDisabled = !_audioSource;
  damage = engine().random().range(MinDamage, MaxDamage);
  if (GameManager* game = GameManager::Instance()) layerMask = game->layerMaskForPlayerAttack;
}

bool PlayerWeapon3rdPerson::firePressed() const {
  if (PlayerHealth::characterDead(object())) return false;
  engine::Input& input = engine::Input::of(engine());
  return input.buttonDown(kAttackButton) || input.keyDown(engine::Key::F);
}

void PlayerWeapon3rdPerson::playRandom(const std::vector<engine::AudioClipRef>& clips) {
  // An empty list plays nothing, whatever its flag says.
  if (clips.empty() || !_audioSource) return;
  int i = engine().random().range(0, static_cast<int>(clips.size()));
  _audioSource->playOneShot(clips[static_cast<size_t>(i)]);
}

void PlayerWeapon3rdPerson::onPhysicsStep() {
  const engine::Transform& t = transform();
  engine::Vec3 d = t.forward() * attackDistance;
  bool pressed = firePressed();
  if (pressed && attackTimer >= attackTime && !calculatedHit) {
    engine::Vec3 p = t.position();
    // Tried in this order until one hits. From (2, 0, 3) the rays start at (2, 0.5, 3), (2, 1, 3),
    // (1.5, 0.5, 3) and (2.5, 0.5, 3); the sideways steps follow the world's x axis.
    const engine::Vec3 origins[] = {
        {p.x, p.y + 0.5f, p.z},
        {p.x, p.y + 1.0f, p.z},
        {p.x - 0.5f, p.y + 0.5f, p.z},
        {p.x + 0.5f, p.y + 0.5f, p.z},
    };
    engine::PhysicsWorld& physics = engine::PhysicsWorld::of(engine());
    bool found = false;
    for (const engine::Vec3& origin : origins) {
      // The character's own colliders never stop its rays.
      if (auto h = physics.raycast(origin, d, attackDistance, layerMask,
                                   engine::TriggerQuery::Collide, &object().root())) {
        hit = *h;
        found = true;
        break;
      }
    }
    if (found) {
      calculatedHit = true;
    } else {
      calculatedHit = false;
      timer = 0.0f;
      // A miss costs the full attackTime as well.
      attackTimer = 0.0f;
    }
    // Hit or miss, the attempt is reported to the creature system as a noise at the character's
    // position.
    if (attackNoiseLoudness > 0.0f) {
      engine::CreatureSystem::of(engine()).noise(p, attackNoiseLoudness, &object());
    }
  }
  // The swing sound has its own timer and ignores whether a ray hit: with an attackTime of 0.5 and
  // a delay of 0.2 it plays at most every 0.7 s.
  if (pressed && attackSoundTimer >= attackTime + attackDelay && useAttackSound) {
    playRandom(attackSounds);
    attackSoundTimer = 0.0f;
  }
}

void PlayerWeapon3rdPerson::onFrame() {
  auto dt = static_cast<float>(engine().deltaTime());
  if (!calculatedHit) attackTimer += dt;
  attackSoundTimer += dt;
  if (!calculatedHit) return;
  // A blow found just before the character died is never dealt.
  if (PlayerHealth::characterDead(object())) {
    calculatedHit = false;
    timer = 0.0f;
    return;
  }
  timer += dt;
  engine::Collider* collider = hit.collider.get();
  if (!collider) {
    // The object hit was destroyed meanwhile: nothing is dealt, the shot ends.
    calculatedHit = false;
  } else if (timer < attackDelay) {
    return;
  }
  // Without a collider only this block is skipped; the new damage roll and the resets below still
  // run.
  if (collider) {
    engine::Object& target = collider->object();
    engine::Creature* creature = target.getComponentInParent<engine::Creature>();
    // The creature may be found on a parent, but the tag is read from the object that carries the
    // collider, so that object itself needs a listed tag.
    bool listed = std::find(HitTags.begin(), HitTags.end(), target.tag()) != HitTags.end();
    engine::ObjectPool& pool = engine::ObjectPool::of(engine());
    if (creature && listed) {
      if (useBloodEffect && !bloodEffect.empty()) {
        pool.spawn(bloodEffect, hit.point, engine::Quat::identity(), &object().root());
      }
      if (!audioDisabled && useImpactSounds) playRandom(impactSounds);
      engine::Effects::of(engine()).hit(hit.point, hit.normal, &target);
      creature->damage(damage, engine::TargetType::Player);
    }
    // Tested apart from the creature case, so a target can match both; one that matches neither
    // gets no effect, sound or damage.
    if (target.compareTag("Untagged") || target.compareTag("Terrain")) {
      if (!hitOtherEffect.empty() && useHitEffect) {
        pool.spawn(hitOtherEffect, hit.point, engine::Quat::lookRotation(hit.normal),
                   &object().root());
      }
      if (!audioDisabled && useImpactOtherSounds) playRandom(impactOtherSounds);
    }
  }
  // Rolls the damage of the next blow in advance, as the first frame did for the first one.
  damage = engine().random().range(MinDamage, MaxDamage);
  calculatedHit = false;
  timer = 0.0f;
  attackTimer = 0.0f;
}

}  // namespace savanna
