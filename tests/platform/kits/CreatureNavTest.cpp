// Creatures moving over a navigation mesh: flight, chase, replay and staying
// on the ground over a long run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "CreatureTestScene.h"
#include "platform/kits/Projectile.h"
#include "platform/kits/nav/NavMesh.h"
#include "platform/kits/nav/NavigationSystem.h"
#include "platform/physics/HeightfieldCollider.h"

using namespace creaturetest;

namespace {

constexpr int kSamples = 121;  // a 120 m × 120 m plain, centred on the origin
constexpr float kHalf = 60.0f;

float ground(float x, float z) {
  return 0.6f * std::sin(0.15f * x) * std::cos(0.11f * z);
}

std::vector<float> samples() {
  std::vector<float> h(static_cast<size_t>(kSamples * kSamples));
  for (int r = 0; r < kSamples; ++r) {
    for (int c = 0; c < kSamples; ++c) {
      h[static_cast<size_t>(r * kSamples + c)] =
          ground(static_cast<float>(c) - kHalf, static_cast<float>(r) - kHalf);
    }
  }
  return h;
}

// Rocks and a hut that nothing walks through.
NavGeometry plainGeometry() {
  NavGeometry g;
  g.terrain = NavTerrain::centred(kSamples, kSamples, 1.0f, samples());
  g.cylinders = {{{12, ground(12, 6), 6}, 1.5f, 2.0f}, {{-15, ground(-15, -10), -10}, 2.0f, 2.0f}};
  g.boxes = {{{-5, ground(-5, 18) + 1, 18}, {3, 1.5f, 2}, 30.0f}};
  return g;
}

// The plain's mesh, built once and loaded baked into every scene.
const std::vector<uint8_t>& bakedPlain() {
  static const std::vector<uint8_t> bytes = [] {
    std::string error;
    auto mesh = NavMesh::build(plainGeometry(), {}, &error);
    EXPECT_TRUE(mesh) << error;
    return mesh ? mesh->serialize() : std::vector<uint8_t>{};
  }();
  return bytes;
}

struct Plain {
  Engine e;
  NavigationSystem& nav = NavigationSystem::of(e);
  explicit Plain(uint64_t seed = 12345) : e(config(seed)) {
    Object* terrain = e.createObject("Terrain");
    terrain->setTag("Terrain");
    terrain->transform().setPosition({-kHalf, 0, -kHalf});
    terrain->addComponent<HeightfieldCollider>()->setHeights(kSamples, kSamples, samples());
    nav.setMesh(NavMesh::deserialize(bakedPlain()));
    // The hut stands in the physics world too, where it blocks the view.
    const NavBox hut = plainGeometry().boxes[0];
    Object* o = e.createObject("Hut");
    o->transform().setPositionAndRotation(hut.center, Quat::fromEuler(0, hut.yawDegrees, 0));
    o->addComponent<BoxCollider>()->setSize(hut.halfExtents * 2.0f);
  }
  static EngineConfig config(uint64_t seed) {
    EngineConfig c;
    c.randomSeed = seed;
    return c;
  }
  Creature* spawn(const CreatureKind& kind, float x, float z) {
    return makeCreature(e, kind, {x, ground(x, z), z}, /*agent=*/true);
  }
  const NavMesh& mesh() const { return *nav.mesh(); }
};

Vec3 flat(Vec3 v) {
  return {v.x, 0, v.z};
}

float flatDistance(Vec3 a, Vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

// Moves the player toward `goal` at `speed`, on the ground.
void walk(DamageProbe* player, Vec3 goal, float speed, float dt) {
  Vec3 p = player->transform().position();
  Vec3 to{goal.x - p.x, 0, goal.z - p.z};
  const float d = to.length();
  if (d > 0.05f) p += to * (std::min(d, speed * dt) / d);
  p.y = ground(p.x, p.z);
  player->transform().setPosition(p);
}

}  // namespace

TEST(CreatureOnMesh, PreyFleesFromAnApproachingPlayerAndKeepsItsDistance) {
  Plain s;
  Creature* gazelle = s.spawn(preyKind(), 0, 0);
  DamageProbe* player = makePlayer(s.e, {0, 0, 30});
  float closest = 1e9f;
  bool fled = false;
  for (int frame = 0; frame < 1250; ++frame) {  // 25 s, the player jogging after it
    walk(player, gazelle->transform().position(), 4.0f, static_cast<float>(kFrame));
    s.e.step(kFrame);
    fled = fled || gazelle->state() == CreatureState::Flee;
    if (frame > 100) {
      closest = std::min(
          closest, flatDistance(gazelle->transform().position(), player->transform().position()));
    }
  }
  EXPECT_TRUE(fled);
  EXPECT_GT(closest, 15.0f);  // it sees the player at 25 m, 4 m inside that at most
  EXPECT_TRUE(s.mesh().isOnMesh(gazelle->transform().position(), 0.3f, 0.5f));
}

// A flight cannot last for ever: after its sprint the prey slows to a trot and
// a steady pursuer closes in; with no stamina limit it never would.
TEST(CreatureOnMesh, AFleeingPreyTiresAndARunnerCatchesUp) {
  for (float sprint : {0.0f, 4.0f}) {
    SCOPED_TRACE(sprint);
    Plain s;
    CreatureKind kind = preyKind();
    kind.runSpeed = 7.0f;
    kind.sprintSeconds = sprint;
    kind.tiredSpeedFactor = 0.5f;
    kind.recoverSeconds = 30.0f;
    Creature* prey = s.spawn(kind, 0, 0);
    DamageProbe* player = makePlayer(s.e, {0, 0, 18});
    float closest = 1e9f;
    for (int frame = 0; frame < 750; ++frame) {  // 15 s at 6 m/s, slower than the prey's run
      walk(player, prey->transform().position(), 6.0f, static_cast<float>(kFrame));
      s.e.step(kFrame);
      if (frame > 500)
        closest = std::min(
            closest, flatDistance(prey->transform().position(), player->transform().position()));
    }
    if (sprint == 0.0f) {
      EXPECT_GT(closest, 8.0f) << "an untiring prey keeps its lead";
    } else {
      EXPECT_LT(closest, 4.0f) << "a tired prey is caught";
    }
  }
}

TEST(CreatureOnMesh, PredatorReachesAndBitesAStandingPlayer) {
  Plain s;
  DamageProbe* player = makePlayer(s.e, {0, ground(0, 22), 22});
  Creature* lion = s.spawn(predatorKind(), 0, 0);
  bool ran = false;
  for (int frame = 0; frame < 400 && player->hits.empty(); ++frame) {
    s.e.step(kFrame);
    ran = ran || lion->animFlags().run;
  }
  EXPECT_TRUE(ran);
  ASSERT_FALSE(player->hits.empty());
  EXPECT_FLOAT_EQ(player->hits[0], 12.0f);
  EXPECT_LT(flatDistance(lion->transform().position(), player->transform().position()), 2.6f);
  // Lost: once the player is far away and out of sight long enough, back to wandering.
  player->transform().setPosition({50, ground(50, -55), -55});
  s.e.runFor(8.0, kFrame);
  EXPECT_TRUE(lion->state() == CreatureState::Pause || lion->state() == CreatureState::Wander)
      << toString(lion->state());
}

namespace {

// A mixed level: a herd, two predators, a hunter and a player walking a loop.
struct Level {
  Plain plain;
  std::vector<Creature*> creatures;
  DamageProbe* player = nullptr;
  explicit Level(uint64_t seed) : plain(seed) {
    player = makePlayer(plain.e, {30, ground(30, 0), 0});
    for (int i = 0; i < 8; ++i) {
      creatures.push_back(plain.spawn(preyKind(), -20.0f + 3.0f * i, -25.0f + (i % 3) * 2.0f));
    }
    for (int i = 0; i < 10; ++i) {
      creatures.push_back(plain.spawn(preyKind(), 25.0f - 4.0f * (i % 5), 30.0f + 4.0f * (i / 5)));
    }
    creatures.push_back(plain.spawn(predatorKind(), -35, 35));
    creatures.push_back(plain.spawn(predatorKind(), 40, -40));
    CreatureKind hunter = hunterKind();
    creatures.push_back(plain.spawn(hunter, -40, 0));
  }
  // The player walks a slow loop round the middle of the plain.
  void step(int frame) {
    const float t = static_cast<float>(frame) * static_cast<float>(kFrame);
    walk(player, {30.0f * std::cos(0.05f * t), 0, 30.0f * std::sin(0.05f * t)}, 3.0f,
         static_cast<float>(kFrame));
    plain.e.step(kFrame);
  }
};

}  // namespace

TEST(CreatureOnMesh, SeededLevelReplaysIdentically) {
  auto trace = [](uint64_t seed) {
    Level level(seed);
    std::vector<float> out;
    for (int frame = 0; frame < 1500; ++frame) {
      level.step(frame);
      if (frame % 25 != 0) continue;
      for (Creature* c : level.creatures) {
        const Vec3 p = c->transform().position();
        out.insert(out.end(), {p.x, p.y, p.z, static_cast<float>(c->state())});
      }
    }
    return out;
  };
  const std::vector<float> first = trace(777);
  EXPECT_EQ(trace(777), first);
  EXPECT_NE(trace(778), first);  // the seed is what decides
}

TEST(CreatureOnMesh, LongSeededRunNeverLeavesTheMeshOrSinksIntoTheGround) {
  Level level(4242);
  const NavMesh& mesh = level.plain.mesh();
  int offMesh = 0, sunk = 0, checks = 0;
  float lowest = 1e9f;
  std::vector<int> states(8, 0);
  for (int frame = 0; frame < 9000; ++frame) {  // three minutes
    level.step(frame);
    if (frame % 10 != 0) continue;
    for (Creature* c : level.creatures) {
      const Vec3 p = c->transform().position();
      ++checks;
      ++states[static_cast<size_t>(c->state())];
      if (!mesh.isOnMesh(p, 0.3f, 0.5f)) ++offMesh;
      const float above = p.y - ground(p.x, p.z);
      lowest = std::min(lowest, above);
      if (above < -0.25f) ++sunk;
    }
  }
  EXPECT_EQ(offMesh, 0) << "of " << checks;
  EXPECT_EQ(sunk, 0) << "lowest " << lowest;
  // The run did more than stand about.
  EXPECT_GT(states[static_cast<size_t>(CreatureState::Wander)], 0);
  EXPECT_GT(states[static_cast<size_t>(CreatureState::Flee)], 0);
  EXPECT_GT(states[static_cast<size_t>(CreatureState::Chase)], 0);
}

TEST(CreatureOnMesh, AnimationFlagsFollowWhatTheCreatureDoesAndReachTheAnimator) {
  Plain s;
  makePlayer(s.e, {50, ground(50, 50), 50});
  Creature* gazelle = s.spawn(preyKind(), 0, 0);
  auto* anim = gazelle->object().getComponent<Animator>();
  auto runUntil = [&](auto done) {
    for (int i = 0; i < 1500 && !done(); ++i) s.e.step(kFrame);
    return done();
  };
  ASSERT_TRUE(runUntil([&] { return gazelle->state() == CreatureState::Pause; }));
  s.e.step(kFrame);
  EXPECT_TRUE(gazelle->animFlags().idle);
  EXPECT_FALSE(gazelle->animFlags().walk || gazelle->animFlags().run);

  ASSERT_TRUE(runUntil([&] { return gazelle->animFlags().walk; }));
  EXPECT_EQ(gazelle->state(), CreatureState::Wander);
  s.e.step(kFrame);
  EXPECT_TRUE(anim->getBool(Creature::kWalkParam));
  EXPECT_FALSE(anim->getBool(Creature::kIdleParam));

  // Held by the game (a hit stop): the kit leaves the flags as the game sets them.
  NavMeshAgent* agent = gazelle->agent();
  agent->setStopped(true);
  CreatureAnimFlags frozen{};
  frozen.idle = false;
  frozen.alertIdle = true;
  gazelle->animFlags() = frozen;
  s.e.runFor(0.5, kFrame);
  EXPECT_EQ(gazelle->animFlags(), frozen);
  EXPECT_TRUE(anim->getBool(Creature::kAlertIdleParam));
  agent->setStopped(false);

  // A close noise: it bolts, at a run.
  gazelle->hearNoise(gazelle->transform().position() + Vec3{0, 0, 3});
  ASSERT_TRUE(runUntil([&] { return gazelle->animFlags().run; }));
  EXPECT_EQ(gazelle->state(), CreatureState::Flee);
  s.e.step(kFrame);
  EXPECT_TRUE(anim->getBool(Creature::kRunParam));
  EXPECT_FALSE(anim->getBool(Creature::kWalkParam));
}

TEST(CreatureOnMesh, HunterHoldsItsFiringDistanceAndWalksRoundCoverToShoot) {
  Plain s;
  // Behind the hut from the player: no line of sight at first.
  s.e.registerTemplate("Ammo/Bullet", [](Engine& en, Object* parent) {
    Object* o = en.createObject("Bullet", parent);
    o->addComponent<Projectile>()->setSpeed(150);
    return o;
  });
  DamageProbe* player = makePlayer(s.e, {-5, ground(-5, 8), 8});
  CreatureKind kind = hunterKind();
  kind.projectileTemplate = "Ammo/Bullet";
  Creature* hunter = s.spawn(kind, -5, 30);
  hunter->object().setTag("Enemy");
  auto* self = hunter->object().addComponent<DamageProbe>();  // its own side: never hit
  s.e.runFor(1.5, kFrame);
  EXPECT_FALSE(hunter->hasLineOfSight());
  EXPECT_EQ(hunter->attackCount(), 0);
  // It goes round the hut until it has a clear shot, and takes it.
  bool clear = false;
  for (int i = 0; i < 750 && hunter->attackCount() == 0; ++i) {
    s.e.step(kFrame);
    clear = clear || hunter->hasLineOfSight();
  }
  EXPECT_TRUE(clear);
  EXPECT_EQ(hunter->attackCount(), 1);
  EXPECT_TRUE(s.mesh().isOnMesh(hunter->transform().position(), 0.3f, 0.5f));
  s.e.runFor(0.2, kFrame);
  EXPECT_EQ(player->hits, std::vector<float>{4.0f});
  EXPECT_TRUE(self->hits.empty());

  // The player walks up to it: it backs off to keep its distance.
  for (int i = 0; i < 500; ++i) {
    walk(player, hunter->transform().position(), 2.0f, static_cast<float>(kFrame));
    s.e.step(kFrame);
  }
  EXPECT_GT(flatDistance(hunter->transform().position(), player->transform().position()), 5.0f);
}

TEST(CreatureOnMesh, AKillNearbyStartlesOrAlertsTheOthers) {
  Plain s;
  makePlayer(s.e, {0, ground(0, -45), -45});  // out of everyone's sight
  Creature* victim = s.spawn(preyKind(), 0, 0);
  Creature* close = s.spawn(preyKind(), 0, 9);
  Creature* heard = s.spawn(preyKind(), 18, 0);
  Creature* lion = s.spawn(predatorKind(), -15, 0);
  Creature* far = s.spawn(preyKind(), 0, 40);
  s.e.runFor(0.2, kFrame);
  // A kill makes half a gunshot's noise, the player's doing: heard to 22.5 m
  // by these kinds, and within half of that prey bolt from the body.
  victim->damage(100, TargetType::Player);
  s.e.runFor(0.3, kFrame);
  EXPECT_EQ(close->state(), CreatureState::Flee) << toString(close->state());
  // Farther, it knows where the player is; the player is beyond its safe
  // distance, so it turns to watch.
  EXPECT_EQ(heard->state(), CreatureState::Alert) << toString(heard->state());
  EXPECT_EQ(lion->state(), CreatureState::Chase) << toString(lion->state());
  EXPECT_TRUE(far->state() == CreatureState::Pause || far->state() == CreatureState::Wander)
      << toString(far->state());
  s.e.runFor(2.0, kFrame);
  EXPECT_GT(distance(close->transform().position(), victim->transform().position()), 15.0f);
}

// A body the game held still (as a hit stop does) and that then died, or was
// put away, starts its next life free to walk and with no destination left
// from the last one.
TEST(CreatureOnMesh, ANewLifeStartsFreeOfAHoldAndOfTheOldDestination) {
  for (bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed while held" : "put away while held");
    Plain s;
    makePlayer(s.e, {0, ground(0, -45), -45});  // out of sight
    Creature* c = s.spawn(preyKind(), 0, 0);
    s.e.runFor(0.2, kFrame);
    NavMeshAgent* agent = c->agent();
    ASSERT_TRUE(agent->setDestination({20, ground(20, 20), 20}));
    s.e.runFor(0.5, kFrame);
    agent->setStopped(true);
    if (killed) {
      c->damage(c->health() + 1);
      EXPECT_FALSE(agent->isStopped()) << "death lets the hold go";
      EXPECT_FALSE(agent->hasPath());
    }
    s.e.runFor(0.2, kFrame);
    c->object().setActive(false);  // back in the pool
    c->object().transform().setPosition({-20, ground(-20, 10), 10});
    c->object().setActive(true);  // and out again elsewhere
    EXPECT_FALSE(agent->isStopped());
    EXPECT_FALSE(agent->hasPath());
    const Vec3 start = c->transform().position();
    float farthest = 0.0f;
    for (int i = 0; i < 1000; ++i) {
      s.e.step(kFrame);
      farthest = std::max(farthest, flatDistance(c->transform().position(), start));
    }
    EXPECT_GT(farthest, 1.0f) << "it never walked in its new life";
  }
}

// Hunters that hunt: after a burst a hunter runs behind the rock that stands
// between it and the player, waits there out of sight, steps out and shoots
// again; a player charging it sends it off at a run.
TEST(CreatureOnMesh, HunterShootsThenHidesBehindARockAndRunsWhenCharged) {
  Plain s;
  s.e.registerTemplate("Ammo/Bullet", [](Engine& en, Object* parent) {
    Object* o = en.createObject("Bullet", parent);
    o->addComponent<Projectile>()->setSpeed(150);
    return o;
  });
  // The rock the mesh already goes round, standing in the physics world too.
  const NavCylinder rock = plainGeometry().cylinders[0];
  Object* stone = s.e.createObject("Rock");
  stone->transform().setPosition(rock.base);
  auto* body = stone->addComponent<CapsuleCollider>();
  body->setRadius(rock.radius);
  body->setHeight(rock.height + 1.0f);
  body->setCenter({0, 0.5f * (rock.height + 1.0f), 0});

  DamageProbe* player = makePlayer(s.e, {12, ground(12, -14), -14});
  CreatureKind kind = hunterKind();
  kind.projectileTemplate = "Ammo/Bullet";
  kind.coverRange = 14.0f;
  kind.coverSecondsMin = kind.coverSecondsMax = 3.0f;
  Creature* hunter = s.spawn(kind, 16, 10);
  hunter->object().setTag("Enemy");

  bool hidden = false;
  int shotsBeforeCover = -1;
  for (int i = 0; i < 1500 && hunter->attackCount() < 2; ++i) {
    s.e.step(kFrame);
    if (hunter->takingCover() && shotsBeforeCover < 0) shotsBeforeCover = hunter->attackCount();
    const bool there = flatDistance(hunter->transform().position(), hunter->coverSpot()) < 1.0f;
    if (hunter->takingCover() && there) {
      hidden = true;
      EXPECT_FALSE(hunter->hasLineOfSight()) << "the rock is between them";
    }
  }
  EXPECT_EQ(shotsBeforeCover, 1) << "it takes cover after its first burst";
  // The spot is on the far side of the rock from the player.
  const Vec3 spot = hunter->coverSpot();
  EXPECT_GT(spot.z, rock.base.z);
  EXPECT_NEAR(spot.x, rock.base.x, 1.5f);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(hunter->attackCount(), 2) << "then it steps out and fires again";

  // The player charges: the hunter runs, not walks, to keep its distance.
  float fastest = 0.0f;
  for (int i = 0; i < 400; ++i) {
    walk(player, hunter->transform().position(), 5.0f, static_cast<float>(kFrame));
    s.e.step(kFrame);
    if (flatDistance(player->transform().position(), hunter->transform().position()) <
        kind.keepDistanceMin)
      fastest = std::max(fastest, flat(hunter->agent()->velocity()).length());
  }
  EXPECT_GT(fastest, 0.8f * kind.runSpeed);
}

// Two hunters who start shoulder to shoulder far from the player close in
// from different sides and stay apart.
TEST(CreatureOnMesh, HuntersClosingInFanOutRatherThanWalkInAFile) {
  Plain s;
  makePlayer(s.e, {0, ground(0, -35), -35});
  CreatureKind kind = hunterKind();
  kind.sightRange = 80.0f;
  kind.spacing = 8.0f;
  kind.flankAngle = 50.0f;
  kind.attacks.clear();  // no shooting: just where they go
  kind.attacks.push_back(AttackType{"Shoot", 0.5f, 1.0f, 0.5f, 1, true});
  Creature* a = s.spawn(kind, -1, 40);
  Creature* b = s.spawn(kind, 1, 40);
  s.e.runFor(20.0, kFrame);
  const Vec3 player{0, 0, -35};
  const float apart = flatDistance(a->transform().position(), b->transform().position());
  EXPECT_GT(apart, 6.0f);
  for (Creature* h : {a, b}) {
    const float d = flatDistance(h->transform().position(), player);
    EXPECT_LE(d, kind.keepDistanceMax + 1.0f);
    EXPECT_GE(d, kind.keepDistanceMin - 1.0f);
  }
}

// A grazing herd: a grazer with its head down sees a short way; the lookout
// keeps its head up and sees all round, and when it bolts the herd goes too.
TEST(CreatureOnMesh, ALookoutSpotsWhatAGrazerMissesAndTheHerdRunsWithIt) {
  for (bool lookout : {false, true}) {
    SCOPED_TRACE(lookout ? "lookout" : "grazer");
    Plain s;
    DamageProbe* player = makePlayer(s.e, {0, ground(0, -55), -55});
    CreatureKind kind = preyKind();
    kind.lookoutShare = lookout ? 1.0f : 0.0f;
    kind.grazingSight = 0.5f;
    kind.grazeChance = 1.0f;
    kind.pauseMin = kind.pauseMax = 30.0f;
    kind.awarenessRange = 2.0f;
    kind.wanderRadius = 3.0f;  // the two stay together
    Creature* c = s.spawn(kind, 0, 0);
    kind.lookoutShare = 0.0f;
    Creature* mate = s.spawn(kind, 6, 0);
    EXPECT_EQ(c->isLookout(), lookout);
    for (int i = 0; i < 2000 && !(mate->animFlags().grazing && (lookout || c->animFlags().grazing));
         ++i)
      s.e.step(kFrame);
    ASSERT_TRUE(mate->animFlags().grazing);
    EXPECT_EQ(c->animFlags().grazing, !lookout) << "a lookout never grazes";
    ASSERT_LT(flatDistance(c->transform().position(), mate->transform().position()),
              kind.herdRadius);
    // The player steps up 17 m from it, inside its sight range: in front of
    // the grazer, whose head is down, and behind the lookout.
    const Vec3 fwd = flat(c->transform().forward()).normalized();
    const Vec3 at = c->transform().position() + fwd * (lookout ? -17.0f : 17.0f);
    player->transform().setPosition({at.x, ground(at.x, at.z), at.z});
    EXPECT_EQ(c->seesTarget(), lookout);
    if (!lookout) continue;
    s.e.runFor(0.5, kFrame);
    EXPECT_EQ(c->state(), CreatureState::Flee);
    EXPECT_EQ(mate->state(), CreatureState::Flee) << "the alarm reaches the herd";
  }
}
