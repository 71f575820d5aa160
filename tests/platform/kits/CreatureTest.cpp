// The creature's damage routine, death, hit reaction, attacks and senses, in
// scenes without a navigation mesh (creatures stand where they are put).
#include "platform/kits/creature/Creature.h"

#include <gtest/gtest.h>

#include "CreatureTestScene.h"
#include "platform/kits/ObjectPool.h"
#include "platform/kits/Projectile.h"

using namespace creaturetest;

namespace {

// Records what the creature looked like when its death was reported.
class DeathProbe : public Script, public CreatureDeathListener {
 public:
  // A snapshot by value: the death sequence goes on changing the creature after the report, so the
  // tests need its state as it was at that moment.
  struct Seen {
    bool dead, colliderOn, agentOn, deathSoundPlayed, deathTriggerSet, bodyActive;
    int health;
  };
  std::vector<Seen> calls;
  // Reads the capsule collider and the animator without a null check, so the probe belongs on
  // creatures that carry both, as those from makeCreature do. The navigation agent is optional; a
  // creature without one reads as agentOn false.
  void onCreatureDeath(Creature& c) override {
    Object& o = c.object();
    calls.push_back({c.isDead(), o.getComponent<CapsuleCollider>()->enabled(),
                     o.getComponent<NavMeshAgent>() && o.getComponent<NavMeshAgent>()->enabled(),
                     engine().events().count("sound.oneshot") > 0,
                     o.getComponent<Animator>()->getTrigger(Creature::kDeathTrigger),
                     o.activeInHierarchy(), c.health()});
  }
};

class HitProbe : public Script, public CreatureHitListener {
 public:
  int calls = 0;
  bool walkAtCall = false;
  void onCreatureHitReaction(Creature& c) override {
    ++calls;
    walkAtCall = c.animFlags().walk;
  }
};

// A gun burst in place of the first attack: `shots` shots 0.3 s apart.
class BurstProbe : public Script, public CreatureFirstAttack {
 public:
  int shots = 5;
  int bursts = 0;
  std::vector<double> shotTimes;
  // Runs as a coroutine that waits before each shot, so the first shot comes 0.3 s after the burst
  // begins and not at once. The count of shots is read again on every pass, and whatever has not
  // been resumed when the sequence is dropped is never recorded.
  Sequence performFirstAttack(Creature&) override {
    ++bursts;
    for (int i = 0; i < shots; ++i) {
      co_await waitSeconds(0.3);
      shotTimes.push_back(engine().time());
    }
  }
};

}  // namespace

TEST(CreatureDamage, DeathRunsItsStepsInOrderOnceHealthFallsBelowOne) {
  Engine e;
  // The agent is asked for here so that agentOn being false later means it was switched off, not
  // that there was none.
  Creature* c = makeCreature(e, preyKind(), {0, 0, 0}, /*agent=*/true);
  auto* death = c->object().addComponent<DeathProbe>();
  // The Ref turns false once the object is destroyed, which lets the end of the test ask about the
  // body without touching a dead pointer.
  Ref<Object> body = &c->object();

  c->damage(39);  // 40 → 1: still alive
  EXPECT_EQ(c->health(), 1);
  EXPECT_FALSE(c->isDead());
  EXPECT_TRUE(death->calls.empty());

  c->damage(1);  // below 1
  ASSERT_EQ(death->calls.size(), 1u);
  const DeathProbe::Seen& s = death->calls[0];
  EXPECT_TRUE(s.dead);
  EXPECT_FALSE(s.colliderOn);
  EXPECT_FALSE(s.agentOn);
  EXPECT_TRUE(s.deathSoundPlayed);
  EXPECT_TRUE(s.deathTriggerSet);
  EXPECT_TRUE(s.bodyActive);  // the body stays until the death sequence ends
  // 40 - 39 - 1 = 0: death comes at zero, while the 1 left after the first blow still counted as
  // alive.
  EXPECT_EQ(c->health(), 0);

  // No guard: a dead creature hit again subtracts and reports again.
  c->damage(5);
  EXPECT_EQ(c->health(), -5);
  EXPECT_EQ(death->calls.size(), 2u);

  // Two runs bracket the corpse's stay: it is there 4.5 s after death and gone by 5.5 s. Had the
  // second blow started the wait afresh, both blows falling at the same engine time, this alone
  // could not tell; the count of reports above shows that the blow was processed.
  e.runFor(4.5, kFrame);
  EXPECT_TRUE(body);  // the corpse stays its few seconds (the second death did not restart them)
  e.runFor(1.0, kFrame);
  EXPECT_FALSE(body);  // not from the pool: destroyed
}

// Follows one pooled creature through death, release and reuse. The release only deactivates the
// object, so the pointers o and c stay valid throughout and can be compared with what the second
// spawn returns.
TEST(CreatureDamage, PooledCorpseIsReleasedAndComesBackWhole) {
  Engine e;
  e.registerTemplate("Animals/Gazelle", [](Engine& en, Object* parent) {
    Object* o = en.createObject("Gazelle", parent);
    o->addComponent<CapsuleCollider>();
    o->addComponentWith<Creature>([](Creature& c) { c.setKind(preyKind()); });
    return o;
  });
  ObjectPool& pool = ObjectPool::of(e);
  Object* o = pool.spawn("Animals/Gazelle", {3, 0, 3});
  auto* c = o->getComponent<Creature>();
  // Overshoots on purpose: 40 - 100 leaves health at -60, so finding 40 after the respawn shows
  // that health was set again and not merely topped up.
  c->damage(100);
  e.runFor(5.2, kFrame);
  EXPECT_FALSE(o->activeSelf());
  EXPECT_EQ(pool.idleCount("Animals/Gazelle"), 1u);

  Object* again = pool.spawn("Animals/Gazelle", {8, 0, 8});
  // An assertion that stops the test, because the checks below read c, which says something about
  // the respawned creature only if the pool handed back the same object.
  ASSERT_EQ(again, o);
  EXPECT_FALSE(c->isDead());
  EXPECT_EQ(c->health(), 40);
  EXPECT_TRUE(o->getComponent<CapsuleCollider>()->enabled());
  // One and not two: the reused creature must not be counted once for each of its lives.
  EXPECT_EQ(CreatureSystem::of(e).aliveCount(), 1u);
}

// Checks the listener and the animator trigger together, since both must follow the same rule.
// Health drops by the full amount whether or not there is a reaction: 35, 35 and -60 for the three
// cases.
TEST(CreatureDamage, HitReactionExceptWhileWalkingAndOnTheKillingBlow) {
  struct Case {
    const char* what;
    bool walking;
    int damage;
    bool reaction;
  };
  const Case cases[] = {
      {"standing", false, 5, true},
      {"walking", true, 5, false},
      {"killing blow", false, 100, false},
  };
  for (const Case& k : cases) {
    Engine e;
    Creature* c = makeCreature(e, preyKind(), {0, 0, 0});
    auto* hit = c->object().addComponent<HitProbe>();
    auto* anim = c->object().getComponent<Animator>();
    // The flag is set by hand and no frame runs before the blow, so the creature's own update has
    // no chance to overwrite it.
    c->animFlags().walk = k.walking;
    c->damage(k.damage);
    EXPECT_EQ(hit->calls, k.reaction ? 1 : 0) << k.what;
    EXPECT_EQ(anim->getTrigger(Creature::kHitTrigger), k.reaction) << k.what;
    EXPECT_EQ(c->health(), 40 - k.damage) << k.what;
  }
}

TEST(CreatureAttack, PredatorBitesAStandingPlayerWithinReach) {
  Engine e;
  DamageProbe* player = makePlayer(e, {0, 0, 1.5f});
  Creature* lion = makeCreature(e, predatorKind(), {0, 0, 0});
  // 0.25 s stops short of the bite's 0.3 s delay; the further 0.2 s below goes past it, to 0.45 s.
  // The state and the trigger therefore show an attack already under way before any damage lands.
  e.runFor(0.25, kFrame);
  EXPECT_TRUE(player->hits.empty());  // the bite lands after its 0.3 s delay
  EXPECT_EQ(lion->state(), CreatureState::Attack);
  EXPECT_TRUE(lion->object().getComponent<Animator>()->getTrigger("Bite"));
  e.runFor(0.2, kFrame);
  EXPECT_EQ(player->hits, std::vector<float>{12.0f});
  EXPECT_EQ(lion->attackCount(), 1);
  // One bite a second at attack speed 1.
  e.runFor(2.0, kFrame);
  // At 2.45 s the bites begun about a second apart have landed at roughly 0.3, 1.3 and 2.3 s.
  EXPECT_EQ(player->hits.size(), 3u);

  // Out of reach when the bite lands: the player stepped back during the delay.
  player->transform().setPosition({0, 0, 2.0f});
  e.runFor(1.0, kFrame);
  // Counted only now, so the check does not depend on whether a bite landed with the player
  // standing right at the 2 m limit of its range.
  const size_t before = player->hits.size();
  // 6 m is within the lion's 30 m sight but three times its reach, and without a navigation agent
  // it cannot close the gap.
  player->transform().setPosition({0, 0, 6.0f});
  e.runFor(1.0, kFrame);
  EXPECT_EQ(player->hits.size(), before);
}

// At 20 m the player is inside the hunter's sight (40 m), its shot range (35 m) and the band it
// likes to keep (10 to 30 m), so the wall alone decides the outcome. One second covers the 0.5 s
// delay plus about 0.1 s of flight at 200 m/s, and a single hit of 4 is expected.
TEST(CreatureAttack, HunterShootsOnlyWithALineOfSight) {
  struct Case {
    const char* what;
    bool wall;
    bool shot;
  };
  const Case cases[] = {{"clear view", false, true}, {"wall between", true, false}};
  for (const Case& k : cases) {
    Engine e;
    e.registerTemplate("Ammo/Bullet", [](Engine& en, Object* parent) {
      Object* o = en.createObject("Bullet", parent);
      o->addComponent<Projectile>()->setSpeed(200);
      return o;
    });
    DamageProbe* player = makePlayer(e, {0, 0, 20});
    // The box spans x from -3 to 3 and y from -1 to 3 halfway to the player, so it covers the
    // whole height of the 1.8 m capsule as seen from the hunter.
    if (k.wall) makeBox(e, {0, 1, 10}, {6, 4, 0.3f});
    CreatureKind kind = hunterKind();
    kind.projectileTemplate = "Ammo/Bullet";
    Creature* hunter = makeCreature(e, kind, {0, 0, 0});
    hunter->object().setTag("Enemy");
    e.runFor(1.0, kFrame);
    EXPECT_EQ(hunter->hasLineOfSight(), !k.wall) << k.what;
    EXPECT_EQ(hunter->state(), k.shot ? CreatureState::Attack : CreatureState::KeepDistance)
        << k.what;
    EXPECT_EQ(player->hits, k.shot ? std::vector<float>{4.0f} : std::vector<float>{}) << k.what;
  }
}

TEST(CreatureAttack, FirstAttackReplacementRunsInsideTheAttackAndEndsWithTheCreature) {
  Engine e;
  makePlayer(e, {0, 0, 20});
  Creature* hunter = makeCreature(e, hunterKind(), {0, 0, 0});
  auto* burst = hunter->object().addComponent<BurstProbe>();
  e.runFor(0.12, kFrame);
  ASSERT_EQ(hunter->state(), CreatureState::Attack);
  const double start = e.time();
  // Long enough for the shots at 0.8 and 1.1 s but not for the third at 1.4 s, which leaves the
  // burst unfinished when the hunter is killed.
  e.runFor(1.2, kFrame);
  EXPECT_EQ(burst->bursts, 1);
  ASSERT_EQ(burst->shotTimes.size(), 2u);  // after the 0.5 s delay: at +0.8 and +1.1
  // The start time is read after the attack has already begun, hence the wide tolerance. The gap
  // between two shots does not depend on it and is held to 0.03 s.
  EXPECT_NEAR(burst->shotTimes[0] - start, 0.8, 0.1);
  EXPECT_NEAR(burst->shotTimes[1] - burst->shotTimes[0], 0.3, 0.03);
  // The whole burst counts as one attack, however many shots it fires.
  EXPECT_EQ(hunter->attackCount(), 1);
  // Killed mid-burst: the remaining shots are never fired.
  hunter->damage(1000);
  // The three shots left would need 0.9 s, so two seconds without a new entry show that the burst
  // ended with the creature.
  e.runFor(2.0, kFrame);
  EXPECT_EQ(burst->shotTimes.size(), 2u);
}

TEST(CreatureSenses, NoisesAlertOrStartleByDistance) {
  struct Case {
    const char* what;
    float distance;
    bool byPlayer;
    CreatureState expected;
  };
  // Prey hear to 45 m, and bolt from a noise within half of that.
  const Case cases[] = {
      {"out of hearing", 60, false, CreatureState::Pause},
      {"far: turns to look", 30, false, CreatureState::Alert},
      {"close: bolts", 15, false, CreatureState::Flee},
      {"made by the player out of sight", 30, true, CreatureState::Flee},
  };
  for (const Case& k : cases) {
    Engine e;
    // The player stands at the source of the noise, behind prey that faces +z and beyond the 4 m
    // at which it notices anything, so sight cannot cause the reaction.
    makePlayer(e, {0, 0, -k.distance});
    Creature* c = makeCreature(e, preyKind(), {0, 0, 0});
    e.step(kFrame);
    // Half of 45 m is 22.5 m: 15 m falls inside it and 30 m outside. The last two cases at 30 m
    // differ only in this source argument, which turns a look into flight.
    CreatureSystem::of(e).noise({0, 0, -k.distance}, 1.0f,
                                k.byPlayer ? e.findWithTag("Player") : nullptr);
    e.runFor(0.2, kFrame);
    EXPECT_EQ(c->state(), k.expected) << k.what << ": " << toString(c->state());
    if (k.expected == CreatureState::Alert) {
      ASSERT_TRUE(c->facePoint()) << k.what;
      EXPECT_EQ(*c->facePoint(), (Vec3{0, 0, -k.distance})) << k.what;
    }
  }
}

// The lion at 5 m is nearer than the mate at 8 m, so kind and not distance keeps it out of the
// flight. No frame runs between the noise and the checks: the alarm has to spread within the
// hearNoise call itself.
TEST(CreatureSenses, HerdMatesOfTheSameKindFleeTogether) {
  Engine e;
  makePlayer(e, {0, 0, -100});
  Creature* first = makeCreature(e, preyKind(), {0, 0, 0});
  Creature* mate = makeCreature(e, preyKind(), {8, 0, 0});
  Creature* far = makeCreature(e, preyKind(), {30, 0, 0});
  Creature* lion = makeCreature(e, predatorKind(), {5, 0, 0});
  e.step(kFrame);
  first->hearNoise({0, 0, -5});
  EXPECT_EQ(first->state(), CreatureState::Flee);
  EXPECT_EQ(mate->state(), CreatureState::Flee);
  EXPECT_NE(far->state(), CreatureState::Flee);
  EXPECT_NE(lion->state(), CreatureState::Flee);
}

TEST(CreatureSenses, SightHasRangeAndFieldOfView) {
  struct Case {
    const char* what;
    Vec3 player;
    bool seen;
  };
  // Prey: 25 m, 200° around +z, and anything within 4 m.
  const Case cases[] = {
      {"ahead", {0, 0, 20}, true},
      {"beyond range", {0, 0, 26}, false},
      {"to the side", {20, 0, 0}, true},
      {"behind", {0, 0, -20}, false},
      {"behind but close", {0, 0, -3}, true},
  };
  for (const Case& k : cases) {
    Engine e;
    makePlayer(e, k.player);
    Creature* c = makeCreature(e, preyKind(), {0, 0, 0});
    // Asked without running a frame. A 200° field reaches 100° to either side, so the player at
    // 90° is seen and the one at 180° is not, unless closer than 4 m.
    EXPECT_EQ(c->seesTarget(), k.seen) << k.what;
  }
}

TEST(CreatureSenses, TemperamentDecidesTheAnswerToAThreat) {
  // Starts from the predator, so the large animal keeps its 30 m sight and its bite. It sees the
  // player at both 20 m and 8 m, and only the second is within the 10 m provoke range.
  auto large = [] {
    CreatureKind k = predatorKind();
    k.name = "buffalo";
    k.temperament = Temperament::Large;
    k.provokeRange = 10.0f;
    return k;
  };
  struct Case {
    const char* what;
    CreatureKind kind;
    float distance;  // the player stands this far ahead
    bool hurt;       // the player has hit it
    CreatureState expected;
  };
  const Case cases[] = {
      {"prey in sight", preyKind(), 15, false, CreatureState::Flee},
      {"predator in sight", predatorKind(), 20, false, CreatureState::Chase},
      {"large animal, threat at a distance", large(), 20, false, CreatureState::Alert},
      {"large animal, threat close", large(), 8, false, CreatureState::Chase},
      {"large animal, hurt from a distance", large(), 20, true, CreatureState::Chase},
      {"prey hurt from beyond its sight", preyKind(), 30, true, CreatureState::Flee},
  };
  for (const Case& k : cases) {
    Engine e;
    makePlayer(e, {0, 0, k.distance});
    Creature* c = makeCreature(e, k.kind, {0, 0, 0});
    e.step(kFrame);
    // One point leaves every kind alive, so only the fact of being hurt matters: it moves the
    // large animal at 20 m from Alert to Chase, and makes prey flee a player 5 m beyond its sight.
    if (k.hurt) c->damage(1);
    e.runFor(0.3, kFrame);
    EXPECT_EQ(c->state(), k.expected) << k.what << ": " << toString(c->state());
  }
}

// A herd strung out in a line bolts as one: each mate that runs startles the
// next within the herd radius, while a creature of another kind stays put.
TEST(CreatureSenses, TheAlarmRunsDownAStrungOutHerd) {
  Engine e;
  makePlayer(e, {0, 0, -100});
  std::vector<Creature*> herd;
  // The mates stand at x = 0, 12, 24 and 36. The last is 36 m from the first, farther than the 20
  // m that keeps the stray out of it, so the alarm can only reach it from mate to mate.
  for (int i = 0; i < 4; ++i) herd.push_back(makeCreature(e, preyKind(), {12.0f * i, 0, 0}));
  Creature* stray = makeCreature(e, preyKind(), {36 + 20, 0, 0});
  CreatureKind other = preyKind();
  // Only the name differs from the herd's kind, so the name is what sets the zebra apart; at x =
  // 18 it stands 6 m from two fleeing animals.
  other.name = "zebra";
  Creature* zebra = makeCreature(e, other, {18, 0, 0});
  e.step(kFrame);
  herd.front()->hearNoise({0, 0, -5});
  for (Creature* c : herd) EXPECT_EQ(c->state(), CreatureState::Flee);
  EXPECT_NE(stray->state(), CreatureState::Flee) << "beyond the herd radius of every mate";
  EXPECT_NE(zebra->state(), CreatureState::Flee);
}
