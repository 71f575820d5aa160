// The player's attack, the hunters' gun, the player's health and death, the
// creatures' hit stop, the grenade, and the off-screen indicators of
// creatures, in the small test level.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "HuntScene.h"
#include "level/CameraShake.h"
#include "level/Grenade.h"
#include "level/GrenadeThrower.h"
#include "level/HunterBulletFire.h"
#include "platform/input/Input.h"
#include "platform/kits/Projectile.h"
#include "platform/kits/nav/NavMesh.h"
#include "platform/kits/nav/NavMeshAgent.h"
#include "platform/kits/nav/NavigationSystem.h"

using namespace hunttest;

namespace {

// Holds the attack control down for exactly one frame. The release is set after that frame, and
// callers run at least one more frame before reading the result.
void tap(HuntScene& h) {
  Input& input = Input::of(h.e);
  input.setButton(PlayerWeapon3rdPerson::kAttackButton, true);
  h.frames(1);
  input.setButton(PlayerWeapon3rdPerson::kAttackButton, false);
}

// Limits damage to objects tagged Animal, and returns the weapon so a test can change its other
// settings.
PlayerWeapon3rdPerson* weaponOf(HuntScene& h) {
  auto* w = h.player()->getComponent<PlayerWeapon3rdPerson>();
  w->HitTags = {"Animal"};
  return w;
}

// A creature whose near side is `gap` metres in front of the player (who
// stands at the origin facing +z).
Creature* ahead(HuntScene& h, float gap) {
  // The 0.4 is the distance from the creature's centre to its near side: a gap of 3.95 puts the
  // centre at 4.35, out of reach, while the near side is still within four units.
  return h.animal(AnimalType::zebra, {0, 0, gap + 0.4f}, 100);
}

}  // namespace

TEST(PlayerAttack, AShotReachesFourUnitsAndNoFurther) {
  struct Case {
    float gap;
    bool hits;
  };
  for (const Case& c : {Case{3.0f, true}, Case{3.95f, true}, Case{5.0f, false}}) {
    SCOPED_TRACE(c.gap);
    HuntScene h;
    weaponOf(h);
    Creature* target = ahead(h, c.gap);
    h.seconds(1.1);  // the cool-down runs from the start
    tap(h);
    h.frames(1);
    int dealt = 100 - target->health();
    if (c.hits) {
      // The damage of a hit is accepted anywhere from 5 to 9, both included, so tests that need an
      // exact outcome must choose the health to suit.
      EXPECT_GE(dealt, 5);
      EXPECT_LE(dealt, 9);
    } else {
      EXPECT_EQ(dealt, 0);
    }
  }
}

TEST(PlayerAttack, ThePressIsIgnoredDuringTheCoolDownAfterAHitOrAMiss) {
  for (bool hitFirst : {true, false}) {
    SCOPED_TRACE(hitFirst ? "after a hit" : "after a miss");
    HuntScene h;
    weaponOf(h);
    Creature* target = ahead(h, 2.0f);
    // An inactive creature cannot be met by the shot, which turns the first press into a miss. It
    // is switched on again afterwards so that the later presses have something to hit.
    if (!hitFirst) target->object().setActive(false);
    h.seconds(1.1);
    tap(h);
    h.frames(1);
    target->object().setActive(true);
    const int after = target->health();
    h.seconds(0.5);
    tap(h);  // within the second: ignored
    h.frames(2);
    EXPECT_EQ(target->health(), after);
    // The third press comes a little over 1.1 s after the first but only about 0.6 s after the
    // ignored one. It lands only if an ignored press does not restart the cool-down.
    h.seconds(0.6);
    tap(h);
    h.frames(1);
    EXPECT_LT(target->health(), after);
  }
}

TEST(PlayerAttack, TheDelayedHitIsDroppedWhenItsTargetIsDestroyedMeanwhile) {
  HuntScene h;
  PlayerWeapon3rdPerson* w = weaponOf(h);
  // Separates the press from the damage, which leaves a window in which the target can disappear.
  w->attackDelay = 0.5f;
  Creature* kept = ahead(h, 2.0f);
  h.seconds(1.1);
  tap(h);
  h.seconds(0.3);
  EXPECT_EQ(kept->health(), 100);
  h.seconds(0.3);
  EXPECT_LT(kept->health(), 100);  // dealt half a second after the press

  // Stands nearer than the first creature, whose centre is at 2.4, so the shot picks this one.
  Creature* doomed = h.animal(AnimalType::zebra, {0, 0, 1.0f}, 100);
  h.seconds(1.1);
  tap(h);
  h.seconds(0.2);
  h.e.destroy(&doomed->object());
  // Takes the time to about 0.8 s after the press, past the moment at which the hit was due.
  h.seconds(0.6);
  // The pending hit must be cleared even though it had no target left, or the weapon would stay
  // stuck in the middle of an attack.
  EXPECT_FALSE(w->calculatedHit);
  const int before = kept->health();
  tap(h);  // the cool-down restarted when the shot ended
  // Longer than the half-second delay, so a press that was wrongly accepted would have dealt its
  // damage by now.
  h.seconds(0.7);
  EXPECT_EQ(kept->health(), before);
}

TEST(PlayerAttack, TheLevelControllersMaskDecidesWhatAShotCanHit) {
  HuntScene h;
  weaponOf(h);
  // Admits one layer only, and the creature is not on it, so a shot that would hit at this
  // distance passes it by. It has to be set before the first frame.
  h.game->layerMaskForPlayerAttack = layerBit(9);  // copied when the script starts
  Creature* target = ahead(h, 2.0f);
  h.seconds(1.1);
  tap(h);
  h.frames(1);
  EXPECT_EQ(target->health(), 100);
}

// The four rays: two straight ahead, and two starting half a metre to either
// side along the world x axis, not the character's own right; and only a
// creature whose tag is among the hit tags is hurt by what they meet.
TEST(PlayerAttack, TheSideRaysStartAlongWorldXAndOnlyListedTagsAreHurt) {
  struct Case {
    const char* name;
    float yaw;  // the character's heading
    Vec3 at;    // a thin creature, 2 m ahead
    const char* tag;
    bool hurt;
  };
  // Facing +x, the side rays start half a metre ahead of and behind the player, on the same line
  // as the middle ones. They add no width there, which is why creatures half a metre to the side
  // are missed at yaw 90 but hit at yaw 0.
  const Case cases[] = {
      {"straight ahead", 0, {0, 0, 2}, "Animal", true},
      {"half a metre to the right, facing +z", 0, {0.5f, 0, 2}, "Animal", true},
      {"half a metre to the left, facing +z", 0, {-0.5f, 0, 2}, "Animal", true},
      {"half a metre to the right, facing +x", 90, {2, 0, -0.5f}, "Animal", false},
      {"half a metre to the left, facing +x", 90, {2, 0, 0.5f}, "Animal", false},
      {"facing +x, on the world x line", 90, {2, 0, 0}, "Animal", true},
      {"a tag not among the hit tags", 0, {0, 0, 2}, "Enemy", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HuntScene h;
    weaponOf(h);
    h.frames(1);
    h.player()->transform().setRotation(Quat::fromEuler(0, c.yaw, 0));
    Creature* target = h.animal(AnimalType::zebra, c.at, 100);
    // Thin enough that only a ray on the creature's own line meets it: at half a metre off, its
    // near edge is still 0.4 m from the middle ray.
    target->getComponent<CapsuleCollider>()->setRadius(0.1f);
    target->object().setTag(c.tag);
    h.seconds(1.1);
    tap(h);
    h.frames(1);
    EXPECT_EQ(target->health() < 100, c.hurt);
  }
}

TEST(HunterGun, ABurstFiresThreeToSixShotsThreeTenthsOfASecondApart) {
  // Seeds are tried until every burst size has shown up (or too many were tried).
  const std::set<size_t> everySize = {3, 4, 5, 6};
  std::set<size_t> bursts;
  for (uint64_t seed = 1; seed <= 40 && bursts != everySize; ++seed) {
    SCOPED_TRACE(seed);
    HuntSetup s;
    s.seed = seed;
    HuntScene h(s);
    h.e.registerTemplate("Ammo/Bullet", [](Engine& en, Object* parent) {
      Object* o = en.createObject("Bullet", parent);
      auto* p = o->addComponent<Projectile>();
      p->setSpeed(200);
      p->setFriendlyTag("Enemy");
      return o;
    });
    // Without this, health regained during the burst would upset the exact count of damage below.
    h.health()->healthRegen = 0.0f;
    Creature* hunter = h.animal(AnimalType::hunter, {0, 0, 12}, 60);
    // The same tag that the bullets treat as friendly, since they start out at the hunter.
    hunter->object().setTag("Enemy");
    auto* gun = hunter->object().addComponentWith<HunterBulletFire>([](HunterBulletFire& g) {
      g.bulletObject = "Ammo/Bullet";
      g.FireSound = AudioClip::make("shot", 0.5);
      // Every bullet has to reach the player, because the health check counts one hit for each
      // shot heard.
      g.inaccuracy = 0.0f;
    });
    h.frames(1);
    ASSERT_EQ(gun->gunSound.size(), 5u);
    const double start = h.e.time();
    gun->startSequence(gun->performFirstAttack(*hunter));
    // The longest burst ends about 1.8 s after the start, so a seventh shot would still fall
    // inside this window and be noticed.
    h.seconds(3);
    std::vector<double> shots;
    for (const Event& ev : h.e.events().ofKind("sound.oneshot")) {
      if (ev.subject == "shot") shots.push_back(ev.time - start);
    }
    ASSERT_GE(shots.size(), 3u);
    ASSERT_LE(shots.size(), 6u);
    bursts.insert(shots.size());
    // The first shot also waits 0.3 s. The tolerance allows for waits that can only end on a step
    // of the simulation.
    EXPECT_NEAR(shots[0], 0.3, 0.021);
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_NEAR(shots[i] - shots[i - 1], 0.3, 0.021);
    // Each bullet carried the gun's damage of 4 to the player.
    EXPECT_FLOAT_EQ(h.health()->currentHealth, 100.0f - 4.0f * static_cast<float>(shots.size()));
    // The five sound sources are used in turn and the index wraps round: after five shots it is 0,
    // after six it is 1.
    EXPECT_EQ(gun->curFireSoundIndex, static_cast<int>(shots.size()) % 5);
  }
  EXPECT_EQ(bursts, everySize);  // three to six shots, six included
}

TEST(PlayerHealthTest, TwentyFiveBulletHitsKillAndTheFailureFollowsFourPlusOneAndAHalfSeconds) {
  HuntScene h;
  h.frames(1);
  PlayerHealth* hp = h.health();
  // No frame runs between the hits, so regeneration cannot step in, and 24 hits of 4 leave exactly
  // 4.
  for (int i = 0; i < 24; ++i) hp->DamagePlayer(4.0f);
  EXPECT_FALSE(hp->isDead);
  EXPECT_FLOAT_EQ(hp->currentHealth, 4.0f);
  // The health is mirrored in the player's Stats, and the two must agree after a hit.
  EXPECT_FLOAT_EQ(h.player()->getComponent<Stats>()->value(Stats::kHealth), 4.0f);
  hp->DamagePlayer(4.0f);
  EXPECT_TRUE(hp->isDead);
  EXPECT_FALSE(h.controls->activeSelf());
  EXPECT_TRUE(h.player()->getComponent<Animator>()->getBool(PlayerHealth::kDeathBool));
  hp->DamagePlayer(4.0f);  // ignored once dead
  EXPECT_FLOAT_EQ(hp->currentHealth, 0.0f);
  // The checks close in on both delays: not failed at 3.9 s but failed at 4.1 s, then no dialog at
  // 5.4 s but a dialog at 5.6 s.
  h.seconds(3.9);
  EXPECT_FALSE(h.game->isGameOver);
  EXPECT_FLOAT_EQ(hp->currentHealth, 0.0f);  // no regeneration after death
  h.seconds(0.2);
  EXPECT_TRUE(h.game->isGameOver);
  h.seconds(1.3);
  EXPECT_FALSE(h.failDialog->activeSelf());
  h.seconds(0.2);
  EXPECT_TRUE(h.failDialog->activeSelf());
  EXPECT_EQ(h.e.timeScale(), 0.0);
}

TEST(PlayerHealthTest, RegenerationComesAtOnceAfterAHitThenEveryTwoThirdsOfASecond) {
  HuntScene h;
  // Lets the regeneration accumulator fill while the health is still full, so that the first point
  // comes back in the very next frame.
  h.seconds(2);
  PlayerHealth* hp = h.health();
  hp->DamagePlayer(10.5f);
  h.frames(1);
  EXPECT_FLOAT_EQ(hp->currentHealth, 90.5f);  // the accumulator kept growing at full health
  // From 89.5 the first frame gives 90.5. The next point arrives 34 frames later, so nothing may
  // change during the first 33.
  h.frames(33);
  EXPECT_FLOAT_EQ(hp->currentHealth, 90.5f);
  h.frames(1);
  EXPECT_FLOAT_EQ(hp->currentHealth, 91.5f);
  // A point is added while the health is below 100 and the result is not cut back, so 99.5 becomes
  // 100.5 and regeneration then stops.
  h.seconds(7);
  EXPECT_FLOAT_EQ(hp->currentHealth, 100.5f);  // a fractional health passes 100 once
  h.seconds(3);
  EXPECT_FLOAT_EQ(hp->currentHealth, 100.5f);
}

TEST(PlayerHealthTest, TheLabelShowsDecimalsOnlyWhenThereAreAny) {
  EXPECT_EQ(PlayerHealth::healthLabel(97.5f), "97.5%");
  EXPECT_EQ(PlayerHealth::healthLabel(100.0f), "100%");
  // The label does no clamping; a health below zero is shown as it is.
  EXPECT_EQ(PlayerHealth::healthLabel(-3.0f), "-3%");
}

TEST(PlayerHealthTest, WithDestroyOnDeathTheLevelIsNeverFailedByHealth) {
  HuntScene h;
  h.frames(1);
  h.health()->destroyPlayerOnDeath = true;
  // The player object is destroyed by this path, so the health component must not be used after
  // the frames that follow.
  h.health()->DamagePlayer(150.0f);
  // Longer than the 4 s and 1.5 s that an ordinary death takes to reach the failure dialog.
  h.seconds(7);
  EXPECT_TRUE(h.game->PlayerObject.empty());
  EXPECT_FALSE(h.game->isGameOver);
}

TEST(HitStop, AWalkingCreatureStandsFrozenUntilOneAndAHalfSecondsAfterTheLastHit) {
  HuntScene h;
  NavGeometry g;
  // 41 by 41 samples one metre apart make a flat square of 40 m centred on the origin, so the
  // destination at (15, 15) lies inside it.
  std::vector<float> flat(41 * 41, 0.0f);
  g.terrain = NavTerrain::centred(41, 41, 1.0f, flat);
  std::string error;
  auto mesh = NavMesh::build(g, {}, &error);
  ASSERT_TRUE(mesh) << error;
  NavigationSystem::of(h.e).setMesh(std::move(mesh));
  // Created inactive so that the agent, the creature and its record are all in place before any of
  // them is enabled.
  Object* o = h.e.createObject("Deer", nullptr, false);
  o->addComponent<NavMeshAgent>();
  o->addComponentWith<Creature>([](Creature& c) { c.setKind(standingKind()); });
  auto* record =
      o->addComponentWith<animalScript>([](animalScript& a) { a.nam = AnimalType::deerStag; });
  o->setActive(true);
  auto* c = o->getComponent<Creature>();
  NavMeshAgent* agent = c->agent();
  h.frames(2);
  ASSERT_TRUE(agent->setDestination({15, 0, 15}));
  h.frames(2);
  ASSERT_TRUE(agent->hasPath());
  record->onCreatureHitReaction(*c);
  EXPECT_TRUE(agent->isStopped());
  h.seconds(1.0);
  // The agent keeps its path while held, so the animation has to be switched to standing
  // separately, or the creature would walk on the spot.
  EXPECT_TRUE(c->animFlags().alertIdle);
  EXPECT_FALSE(c->animFlags().walk);
  record->onCreatureHitReaction(*c);  // a second hit restarts the hold
  EXPECT_TRUE(agent->isStopped());
  // 2.4 s after the first hit, whose own hold would have ended at 1.5 s; only the second hit keeps
  // the creature still. By 2.6 s that hold has ended too.
  h.seconds(1.4);
  EXPECT_TRUE(agent->isStopped());
  h.seconds(0.2);
  EXPECT_FALSE(agent->isStopped());
  EXPECT_FALSE(record->holding());
}

TEST(Grenades, AThrownGrenadeKillsTheCreaturesInItsRadiusAndSpendsTheStock) {
  HuntSetup s;
  s.hunt = {need(AnimalType::deerStag, 2)};
  HuntScene h(s);
  h.e.prefs().setInt(AnimalsStoreController::kTotalGrenadesKey, 1);
  auto* thrower = h.player()->addComponentWith<GrenadeThrower>([](GrenadeThrower& g) {
    g.throwSpeed = 8.0f;
    g.blastRadius = 6.0f;
    g.blastDamage = 120;
  });
  Creature* near1 = h.animal(AnimalType::deerStag, {1.5f, 0, 8});
  Creature* near2 = h.animal(AnimalType::deerStag, {-1.5f, 0, 9});
  Creature* far = h.animal(AnimalType::deerStag, {0, 0, 25});
  h.frames(1);
  Grenade* grenade = thrower->ThrowGrenade();
  ASSERT_NE(grenade, nullptr);
  // The stock goes down at the throw, not at the burst.
  EXPECT_EQ(h.arsenal->GetGrenadeCount(), 0);
  h.seconds(2);
  EXPECT_TRUE(near1->isDead());
  EXPECT_TRUE(near2->isDead());
  EXPECT_FALSE(far->isDead());
  EXPECT_EQ(h.e.events().count("grenade.burst"), 1u);
  // The hunt asks for two deer, so completing it needs both blast kills to be counted.
  EXPECT_TRUE(h.game->isMissionComplete);  // the kills count as usual
}

TEST(Grenades, LessDamageWithDistanceAndNothingBeyondTheRadius) {
  Grenade g;
  g.blastRadius = 6.0f;
  g.blastDamage = 100;
  g.edgeDamageFraction = 0.25f;
  EXPECT_EQ(g.damageAt(0.0f), 100);
  // The damage falls in a straight line from full at the centre to a quarter at the edge: halfway
  // is 62.5, rounded to 63. The edge itself still counts, and just beyond it the damage drops to
  // 0.
  EXPECT_EQ(g.damageAt(3.0f), 63);
  EXPECT_EQ(g.damageAt(6.0f), 25);
  EXPECT_EQ(g.damageAt(6.1f), 0);
}

TEST(Grenades, WithNoStockTheControlOpensTheVideoOffer) {
  HuntScene h;
  h.e.prefs().setInt(AnimalsStoreController::kTotalGrenadesKey, 0);
  int offers = 0;
  auto* thrower = h.player()->addComponentWith<GrenadeThrower>(
      [&](GrenadeThrower& g) { g.openGrenadeOffer = [&] { ++offers; }; });
  // An empty stock gives a null grenade, so callers have to check the result. The count stays at 0
  // instead of going negative.
  EXPECT_EQ(thrower->ThrowGrenade(), nullptr);
  EXPECT_EQ(offers, 1);
  EXPECT_EQ(h.arsenal->GetGrenadeCount(), 0);
  EXPECT_EQ(h.e.events().count("grenade.throw"), 0u);
}

TEST(CreatureIndicator, RegisteredTwoSecondsAfterEnablingAndRemovedOnceAtDeath) {
  HuntScene h;
  Creature* deer = h.animal(AnimalType::deerStag, {0, 0, 20});
  auto* marker = deer->object().addComponent<OffScreenObject>();
  h.seconds(1.9);
  EXPECT_FALSE(h.indicator->hasTarget(&deer->object()));
  h.e.setTimeScale(0.0);
  h.seconds(1.0);  // paused: the wait waits
  EXPECT_FALSE(h.indicator->hasTarget(&deer->object()));
  h.e.setTimeScale(1.0);
  // With the pause left out, 2.1 s of game time have now passed.
  h.seconds(0.2);
  ASSERT_TRUE(h.indicator->hasTarget(&deer->object()));
  EXPECT_EQ(h.indicator->indicators()[0].labelFont, "Hunt-Bold");
  HuntScene::kill(deer);
  EXPECT_FALSE(h.indicator->hasTarget(&deer->object()));
  EXPECT_TRUE(marker->isRemoved);
  EXPECT_FALSE(marker->isOnScreen);
  // Something else puts the body back on the indicator: the destruction of
  // the object does not try a second removal.
  h.indicator->addTarget(&deer->object(), 1);
  h.e.destroy(&deer->object());
  h.frames(1);
  // The target added by hand is still there, so the earlier removal was remembered and not
  // repeated.
  EXPECT_EQ(h.indicator->targetCount(), 1u);
}

TEST(CreatureIndicator, ACreatureThatDiesDuringItsWaitIsNeverRegistered) {
  HuntScene h;
  Creature* deer = h.animal(AnimalType::deerStag, {0, 0, 20});
  deer->object().addComponent<OffScreenObject>();
  h.seconds(1.0);
  HuntScene::kill(deer);
  // Well past the two seconds at which the registration would have come.
  h.seconds(2.0);
  EXPECT_EQ(h.indicator->targetCount(), 0u);
}

TEST(CreatureIndicator, TheParentTransformIsIndicatedOnlyWhenAskedForAndSet) {
  HuntScene h;
  Object* root = h.e.createObject("Root");
  struct Case {
    bool useThis;
    bool withParent;
    bool indicatesParent;
  };
  // The parent is used only when useThisTransform is true and a parent is set; otherwise the
  // object itself is indicated. The flag therefore works the other way round from how its name
  // reads.
  for (const Case& c :
       {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
    Object* o = h.e.createObject("Target", root);
    auto* m = o->addComponentWith<OffScreenObject>([&](OffScreenObject& x) {
      x.useThisTransform = c.useThis;
      if (c.withParent) x.parentTransform = root;
    });
    EXPECT_EQ(m->indicatedTarget(), c.indicatesParent ? root : o);
  }
}

TEST(CreatureIndicator, AReusedCreatureIsIndicatedAgainAndItsNextDeathCountsAgain) {
  HuntSetup s;
  s.hunt = {need(AnimalType::deerStag, 3)};
  HuntScene h(s);
  Creature* deer = h.animal(AnimalType::deerStag, {0, 0, 20});
  deer->object().addComponent<OffScreenObject>();
  h.seconds(2.1);
  HuntScene::kill(deer);
  // What the pool does with a released body and its next spawn.
  deer->object().setActive(false);
  // Enabling the object again starts a fresh two-second wait and clears the earlier removal, so
  // the marker can be registered and removed a second time.
  deer->object().setActive(true);
  h.seconds(1.9);
  EXPECT_FALSE(h.indicator->hasTarget(&deer->object()));
  h.seconds(0.2);
  EXPECT_TRUE(h.indicator->hasTarget(&deer->object()));
  HuntScene::kill(deer);
  // Both deaths came from the same object, so kills are counted per death and not per creature.
  EXPECT_EQ(h.level()->totalTargetHunt, 2);
  EXPECT_EQ(h.panelText(0), "Deer  2/3");
}

TEST(CameraShakeTest, TremblesInWorldXAndYWithinBothAmplitudesAroundItsStart) {
  HuntScene h;
  Object* o = h.e.createObject("Shaken");
  o->transform().setPosition({5, 6, 7});
  o->addComponent<CameraShake>();
  h.frames(1);
  float travelled = 0.0f;
  Vec3 last = o->transform().position();
  for (int i = 0; i < 300; ++i) {
    h.frames(1);
    Vec3 p = o->transform().position();
    // The bound is checked on each axis separately, around the starting position; z must stay
    // exactly as it was.
    EXPECT_LE(std::fabs(p.x - 5.0f), 3.5f);
    EXPECT_LE(std::fabs(p.y - 6.0f), 3.5f);
    EXPECT_EQ(p.z, 7.0f);
    travelled += distance(p, last);
    EXPECT_LT(distance(p, last), 0.5f);  // smooth: no jumps from frame to frame
    last = p;
  }
  // A camera that never moved would pass every check in the loop, so some total movement is
  // required too.
  EXPECT_GT(travelled, 0.5f);
}

TEST(AKill, FromThePressOfTheFireControlToTheCompletionDialog) {
  HuntSetup s;
  s.hunt = {need(AnimalType::pig, 1)};
  HuntScene h(s);
  weaponOf(h);
  // With 5 health even the weakest hit kills, so a single press is enough whatever damage is
  // dealt. The near side is 2 m away, well within reach.
  Creature* pig = h.animal(AnimalType::pig, {0, 0, 2.4f}, 5);
  pig->object().addComponent<OffScreenObject>();
  // Covers both waits at once: the weapon's cool-down and the two seconds before the indicator is
  // registered.
  h.seconds(2.1);
  ASSERT_TRUE(h.indicator->hasTarget(&pig->object()));
  // Read before the shot, so that the reward is measured as a difference and does not depend on
  // the starting balance.
  const int before = h.wallet->GetTotalCoins();
  tap(h);
  h.frames(1);
  EXPECT_TRUE(pig->isDead());
  EXPECT_FALSE(h.indicator->hasTarget(&pig->object()));
  EXPECT_EQ(h.panelText(0), "Pig  1/1");
  EXPECT_TRUE(h.game->isMissionComplete);
  EXPECT_FALSE(h.controls->activeSelf());
  // The kill, the indicator, the panel and the controls are settled a frame after the press; the
  // dialog follows later, and the game is paused once it is up.
  h.seconds(3.1);
  EXPECT_TRUE(h.completeDialog->activeSelf());
  EXPECT_EQ(h.wallet->GetTotalCoins(), before + 100);
  EXPECT_EQ(h.missions->SelectedLevel, 1);
  EXPECT_EQ(h.e.timeScale(), 0.0);
}
