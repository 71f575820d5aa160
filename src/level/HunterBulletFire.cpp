/*
 * Fires a hunter's burst as a sequence that waits, checks that creature and target are still
 * there, and calls FireBullet for each shot. FireBullet spawns a pooled bullet, sets its aim and
 * damage, shows the shot effect and hands the sound to fireSoundEnemy. The sound sources are made
 * on the first frame; until then the list is empty and shots are silent.
 */
#include "level/HunterBulletFire.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/kits/Effects.h"
#include "platform/kits/ObjectPool.h"
#include "platform/kits/Projectile.h"
#include "platform/kits/creature/Creature.h"

namespace savanna {

void HunterBulletFire::onFirstFrame() {
  gunSound.clear();
  for (int i = 0; i < kGunSources; ++i) {
    auto* source = object().addComponent<engine::AudioSource>();
    source->setVolume(kGunVolume);
    // A crack close by, a dull thud across the plain.
    source->setSpatial(true);
    source->setDistances(5.0f, 260.0f);
    gunSound.emplace_back(source);
  }
}

void HunterBulletFire::FireBullet(engine::Transform& Target, engine::Transform& bulletSpawn) {
  engine::Vec3 from = bulletSpawn.position();
  fireRotation = engine::Quat::lookRotation(Target.position() - from, engine::Vec3::up());
  engine::Random& rng = engine().random();
  // Pitch and yaw are drawn separately: with inaccuracy 1, each lies between -1 and 1 degree.
  float pitch = rng.range(-inaccuracy, inaccuracy);
  float yaw = rng.range(-inaccuracy, inaccuracy);
  fireRotation = fireRotation * engine::Quat::fromEuler(pitch, yaw, 0.0f);
  // The projectile takes its first step inside the spawn, before it is turned
  // toward the aim point and given this gun's damage.
  engine::Object* bullet = engine::ObjectPool::of(engine()).spawn(bulletObject, from, fireRotation);
  if (bullet) {
    engine::Vec3 aim = Target.position() + engine::Vec3{0.0f, hunterBulletPosOffset, 0.0f};
    bullet->transform().lookAt(aim, engine::Vec3::up());
    if (auto* projectile = bullet->getComponent<engine::Projectile>())
      projectile->setDamage(Damage);
  }
  engine::Effects::of(engine()).shot(
      from, Target.position() + engine::Vec3{0.0f, hunterBulletPosOffset, 0.0f});
  if (FireSound) fireSoundEnemy();
}

void HunterBulletFire::fireSoundEnemy() {
  if (curFireSoundIndex < static_cast<int32_t>(gunSound.size())) {
    if (engine::AudioSource* s = gunSound[static_cast<size_t>(curFireSoundIndex)].get()) {
      s->playOneShot(FireSound);
    }
    ++curFireSoundIndex;
  }
  // After the fifth source the index is 5, above 4, and returns to 0. The cast to a signed type
  // matters for an empty list, where the limit must be -1 and not a huge unsigned number.
  if (curFireSoundIndex > static_cast<int32_t>(gunSound.size()) - 1) curFireSoundIndex = 0;
}

engine::Sequence HunterBulletFire::performFirstAttack(engine::Creature& creature) {
  return burst(engine::Ref<engine::Creature>(&creature));
}

engine::Sequence HunterBulletFire::burst(engine::Ref<engine::Creature> creature) {
  if (!creature) co_return;
  // The integer range leaves out its upper bound, so 7 is passed to make six shots possible.
  int shots = creature->random().range(kMinShots, kMaxShots + 1);
  for (int i = 0; i < shots; ++i) {
    // The wait precedes every shot, the first included, so a burst of 6 lasts at least 1.8 s. The
    // creature can disappear meanwhile, hence the new test after each wait.
    co_await engine::waitSeconds(kShotInterval);
    if (!creature) co_return;
    engine::Object* target = creature->target();
    // A missing target uses up the shot without ending the burst: a burst of 4 that finds no
    // target once fires 3.
    if (!target) continue;
    FireBullet(target->transform(), creature->rangedAttackPoint());
  }
}

}  // namespace savanna
