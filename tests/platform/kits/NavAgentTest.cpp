/*
 * Drives navigation agents over generated levels and measures where they go. Most tests build a
 * NavScene, which creates the engine, obtains the navigation system and gives it a mesh before any
 * agent is spawned; they then set destinations, advance time in 0.02 s steps and read back
 * position, velocity and path state. One test starts without a mesh to see how agents wait for it.
 * The last part lets a seeded crowd wander, checks it at every step and requires a second run to
 * end in exactly the same places.
 */
#include "platform/kits/nav/NavMeshAgent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NavTestLevels.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/kits/nav/NavMesh.h"
#include "platform/kits/nav/NavigationSystem.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"

using namespace engine;
using namespace navtest;

namespace {

constexpr double kStep = 0.02;

// The physics result is discarded because only the order matters: asking for a system first puts
// it earlier in the step.
NavigationSystem& systemsOf(Engine& e, bool physicsFirst) {
  if (physicsFirst) (void)PhysicsWorld::of(e);
  return NavigationSystem::of(e);
}

struct NavScene {
  // Declared before nav, whose initialiser uses it.
  Engine engine;
  NavigationSystem& nav;

  // With `physicsFirst` the physics system steps before the navigation one.
  explicit NavScene(const NavGeometry& g = wallLevel(), bool physicsFirst = false)
      : nav(systemsOf(engine, physicsFirst)) {
    nav.setMesh(buildOrFail(g));
  }

  NavMeshAgent* spawn(Vec3 at, float radius = 0.4f, float speed = 3.0f) {
    Object* o = engine.createObject("Animal");
    o->transform().setPosition(at);
    return o->addComponentWith<NavMeshAgent>([&](NavMeshAgent& a) {
      a.setRadius(radius);
      a.setSpeed(speed);
      a.setHeight(1.2f);
    });
  }
  // Rounds to whole steps instead of truncating, so a quotient that comes out just under an
  // integer does not lose a step.
  void run(double seconds) { engine.run(static_cast<int>(std::lround(seconds / kStep)), kStep); }
};

// Leaves height out, since the tests give destinations at y = 0 while the agents stand on uneven
// ground.
float flatDistance(Vec3 a, Vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

TEST(NavMeshAgent, WalksRoundTheWallToItsDestinationOnTheGround) {
  NavScene s;
  NavMeshAgent* a = s.spawn({0, 3, -10});
  // Joined where it stands, put on the ground.
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_NEAR(a->transform().position().y, ground(0, -10), 0.01f);
  ASSERT_TRUE(a->setDestination({0, 0, 10}));
  EXPECT_TRUE(a->hasPath());
  EXPECT_NEAR(a->destination().z, 10.0f, 0.05f);
  const NavMesh& mesh = *s.nav.mesh();
  float longest = 0.0f;
  // At most 1000 steps, or 20 s. The way round is about 31 m, some 10.5 s at 3 m/s, so an agent
  // that gets stuck fails the checks below instead of looping for ever.
  for (int i = 0; i < 1000 && a->hasPath(); ++i) {
    s.run(kStep);
    const Vec3 p = a->transform().position();
    ASSERT_TRUE(mesh.isOnMesh(p, 0.05f, 0.05f)) << "step " << i;
    ASSERT_NEAR(p.y, ground(p.x, p.z), 0.01f) << "step " << i;
    EXPECT_FALSE(std::fabs(p.x) < 12.0f && std::fabs(p.z) < 0.5f) << "inside the wall";
    EXPECT_LE(a->velocity().length(), 3.0f + 1e-3f);
    longest = std::max(longest, a->remainingDistance());
    // Slow steps are left out, because a velocity near zero gives no dependable direction to
    // compare with.
    if (a->velocity().length() > 1.0f) {
      // Turned toward where it is going (120°/s is quick enough for these corners).
      const Vec3 f = a->transform().forward();
      const Vec3 v = a->velocity().normalized();
      EXPECT_GT(f.x * v.x + f.z * v.z, 0.0f) << "step " << i;
    }
  }
  EXPECT_FALSE(a->hasPath());
  EXPECT_LT(flatDistance(a->transform().position(), {0, 0, 10}), 0.2f);
  EXPECT_LT(a->remainingDistance(), 0.2f);
  // From (0, -10) to a wall end at x = 12 and on to (0, 10) is 2 × 15.6 = 31.2 m, against 20 m
  // straight through; one metre is allowed for the cut corner.
  EXPECT_GT(longest, 2.0f * std::sqrt(12.0f * 12.0f + 10.0f * 10.0f) - 1.0f);  // round, not through
  // Standing still once there.
  const Vec3 there = a->transform().position();
  s.run(1.0);
  EXPECT_LT(flatDistance(a->transform().position(), there), 0.05f);
  // Come to rest, it no longer touches its transform (nothing to place again).
  const uint32_t changes = a->transform().changeCount();
  s.run(0.5);
  EXPECT_EQ(a->transform().changeCount(), changes);
}

TEST(NavMeshAgent, ItsColliderIsWhereTheAgentIsWhenTheStepEnds) {
  // Physics goes first here, which is the hard order: by the time navigation moves the agent,
  // physics has already had its turn, so the collider must be brought along within the same step.
  NavScene s(wallLevel(), true);
  PhysicsWorld& physics = PhysicsWorld::of(s.engine);
  NavMeshAgent* a = s.spawn({15, 0, -10}, 0.4f, 6.0f);
  auto* body = a->object().addComponent<CapsuleCollider>();
  body->setRadius(0.4f);
  body->setHeight(1.2f);
  body->setCenter({0, 0.6f, 0});
  ASSERT_TRUE(a->setDestination({15, 0, 10}));
  s.run(1.0);  // at full speed: 12 cm a step
  ASSERT_GT(a->velocity().length(), 5.0f);
  // Just inside its leading edge: a collider left a step behind is missed.
  const Vec3 nose = a->transform().position() + Vec3{0, 0, 0.3f};
  auto hit = physics.raycast(nose + Vec3{0, 5, 0}, Vec3::down(), 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider.get(), body);
}

TEST(NavMeshAgent, TwoAgentsNeverOverlap) {
  struct Case {
    const char* what;
    Vec3 a, b, targetA, targetB;
  };
  const Case cases[] = {
      {"head on", {-8, 0, -6}, {8, 0, -6}, {8, 0, -6}, {-8, 0, -6}},
      {"same destination", {-6, 0, -8}, {6, 0, -8}, {0, 0, -4}, {0, 0, -4}},
      {"one standing in the way", {0, 0, -14}, {0, 0, -8}, {0, 0, -3}, {0, 0, -8}},
  };
  for (const Case& c : cases) {
    NavScene s;
    NavMeshAgent* a = s.spawn(c.a, 0.5f);
    NavMeshAgent* b = s.spawn(c.b, 0.5f);
    a->setDestination(c.targetA);
    b->setDestination(c.targetB);
    float closest = 1e9f;
    for (int i = 0; i < 500; ++i) {
      s.run(kStep);
      // Kept as the minimum over all 500 steps, because an overlap in passing would not show in
      // the final positions.
      closest =
          std::min(closest, flatDistance(a->transform().position(), b->transform().position()));
    }
    // The radii add to 1 m; the crowd resolves contacts within a few centimetres.
    EXPECT_GT(closest, 0.9f) << c.what;
  }
}

TEST(NavMeshAgent, DisabledAgentStopsAndRejoinsWhereItIs) {
  NavScene s;
  NavMeshAgent* a = s.spawn({15, 0, -10});
  ASSERT_TRUE(a->setDestination({15, 0, 10}));
  s.run(1.0);
  a->setEnabled(false);
  const Vec3 stoppedAt = a->transform().position();
  EXPECT_GT(stoppedAt.z, -8.0f);  // it was moving
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_EQ(a->velocity(), Vec3{});
  // Disabling takes the agent out of the crowd altogether, so it no longer has a place there and
  // refuses destinations until enabled again.
  EXPECT_EQ(s.nav.crowdAgentCount(), 0);
  EXPECT_FALSE(a->setDestination({15, 0, 0}));
  s.run(1.0);
  EXPECT_EQ(a->transform().position(), stoppedAt);

  a->setEnabled(true);
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_LT(flatDistance(a->transform().position(), stoppedAt), 0.05f);
  ASSERT_TRUE(a->setDestination({15, 0, 10}));
  s.run(8.0);
  EXPECT_LT(flatDistance(a->transform().position(), {15, 0, 10}), 0.2f);
}

TEST(NavMeshAgent, StoppedAgentKeepsItsDestination) {
  NavScene s;
  NavMeshAgent* a = s.spawn({15, 0, -10});
  ASSERT_TRUE(a->setDestination({15, 0, 10}));
  s.run(1.0);
  a->setStopped(true);
  s.run(1.0);  // slows to a stop
  const Vec3 held = a->transform().position();
  s.run(1.0);
  EXPECT_LT(flatDistance(a->transform().position(), held), 0.01f);
  // Unlike resetPath(), stopping keeps the path, and clearing the flag is enough to go on without
  // a new destination.
  EXPECT_TRUE(a->hasPath());
  EXPECT_NEAR(a->destination().z, 10.0f, 0.05f);
  a->setStopped(false);
  s.run(8.0);
  EXPECT_LT(flatDistance(a->transform().position(), {15, 0, 10}), 0.2f);
  EXPECT_FALSE(a->hasPath());
}

TEST(NavMeshAgent, StoppingDistanceResetAndWarp) {
  NavScene s;
  NavMeshAgent* a = s.spawn({15, 0, -10});
  a->setStoppingDistance(3.0f);
  ASSERT_TRUE(a->setDestination({15, 0, 10}));
  s.run(10.0);
  EXPECT_FALSE(a->hasPath());
  const float d = flatDistance(a->transform().position(), {15, 0, 10});
  // The agent ends close to the 3 m asked for, not exactly on it; the lower bound would catch one
  // that ignored the setting and walked on to the target.
  EXPECT_GT(d, 2.0f);
  EXPECT_LT(d, 3.2f);

  // Back to zero, or the setting would carry over to the next destination.
  a->setStoppingDistance(0.0f);
  ASSERT_TRUE(a->setDestination({15, 0, -10}));
  s.run(0.5);
  a->resetPath();
  EXPECT_FALSE(a->hasPath());
  EXPECT_EQ(a->remainingDistance(), 0.0f);
  // Two seconds to slow down first; only then is the resting place recorded and compared.
  s.run(2.0);
  const Vec3 rest = a->transform().position();
  s.run(1.0);
  EXPECT_LT(flatDistance(a->transform().position(), rest), 0.01f);

  EXPECT_TRUE(a->warp({-15, 3, 15}));
  EXPECT_NEAR(a->transform().position().x, -15.0f, 1e-3f);
  EXPECT_NEAR(a->transform().position().y, ground(-15, 15), 0.01f);
  EXPECT_FALSE(a->warp({80, 0, 0}));  // off the level: out of the crowd
  EXPECT_FALSE(a->isOnNavMesh());
}

TEST(NavMeshAgent, UnreachableDestinationEndsAtTheNearestReachablePoint) {
  NavGeometry g = wallLevel();
  // A walled pen round (10, 10): its inside is ground nobody outside can reach.
  for (const NavBox& wall :
       {NavBox{{10, 1, 7}, {3.5f, 2, 0.5f}, 0}, NavBox{{10, 1, 13}, {3.5f, 2, 0.5f}, 0},
        NavBox{{7, 1, 10}, {0.5f, 2, 3.5f}, 0}, NavBox{{13, 1, 10}, {0.5f, 2, 3.5f}, 0}}) {
    g.boxes.push_back(wall);
  }
  NavScene s(g);
  NavMeshAgent* a = s.spawn({16, 0, -10});
  // Accepted even though the point cannot be reached: the call succeeds, and pathPartial() tells
  // that the path ends short of it.
  ASSERT_TRUE(a->setDestination({10, 0, 10}));
  s.run(20.0);
  EXPECT_FALSE(a->hasPath());
  EXPECT_TRUE(a->pathPartial());
  const float d = flatDistance(a->transform().position(), {10, 0, 10});
  // The pen's walls are centred 3 m from its middle and reach 0.5 m farther, so their outer faces
  // are 3.5 m away.
  EXPECT_GT(d, 3.5f);  // outside the pen,
  EXPECT_LT(d, 6.0f);  // against its wall
  // Still measured to the point that was asked for, so it does not fall to zero where the partial
  // path ends.
  EXPECT_GT(a->remainingDistance(), 3.5f);

  ASSERT_TRUE(a->setDestination({16, 0, -10}));
  EXPECT_FALSE(a->pathPartial());
}

TEST(NavMeshAgent, MovedFromOutsideItCarriesOnFromThere) {
  NavScene s;
  NavMeshAgent* a = s.spawn({15, 0, -10});
  ASSERT_TRUE(a->setDestination({15, 0, 10}));
  s.run(0.5);
  // Written straight to the transform and not through warp(), so the agent has to notice the jump
  // itself. In the next 0.2 s it can walk no more than 0.6 m, so an x below -14 shows it was not
  // pulled back to its old place.
  a->transform().setPosition({-15, 0, -10});  // a respawn
  s.run(0.2);
  EXPECT_LT(a->transform().position().x, -14.0f);
  s.run(15.0);
  EXPECT_LT(flatDistance(a->transform().position(), {15, 0, 10}), 0.2f);
}

TEST(NavMeshAgent, WithNoMeshItStaysPutAndSaysSoOnce) {
  Engine e;
  Log::Capture log;
  Object* o1 = e.createObject("Gazelle");
  Object* o2 = e.createObject("Zebra");
  o1->transform().setPosition({1, 2, 3});
  auto* a = o1->addComponent<NavMeshAgent>();
  auto* b = o2->addComponent<NavMeshAgent>();
  EXPECT_FALSE(a->setDestination({5, 0, 5}));
  EXPECT_FALSE(b->setDestination({5, 0, 5}));
  EXPECT_FALSE(a->hasPath());
  e.run(20, kStep);
  EXPECT_EQ(o1->transform().position(), (Vec3{1, 2, 3}));
  int warnings = 0;
  for (const LogLine& l : log.lines())
    warnings += l.text.find("no navigation mesh") != std::string::npos;
  // Two agents were refused and 20 steps ran, yet the message appears once for all of them.
  EXPECT_EQ(warnings, 1);

  // A mesh arriving later takes the waiting agents in where they stand.
  NavigationSystem::of(e).setMesh(buildOrFail(wallLevel()));
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_TRUE(a->setDestination({5, 0, 5}));
  // Loading a scene drops the mesh.
  e.registerScene("Next", [](Engine&) {});
  e.loadScene("Next");
  // The mesh is looked for only after a step, which gives the requested scene load its turn.
  e.step(kStep);
  EXPECT_FALSE(NavigationSystem::of(e).hasMesh());
}

TEST(NavMeshAgent, CrowdGrowsPastItsRoom) {
  NavScene s;
  // Starts deliberately small: room for two agents and a largest radius of 0.5. The seven spawned
  // below have radii from 0.4 to 1.0, so they outgrow both.
  s.nav.setCrowdSettings({2, 0.5f});
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 7; ++i)
    agents.push_back(s.spawn({-15.0f + 4.0f * i, 0, -10}, 0.4f + 0.1f * i));
  EXPECT_EQ(s.nav.crowdAgentCount(), 7);
  EXPECT_EQ(s.nav.crowdCapacity(), 8);  // doubled from 2, twice
  for (NavMeshAgent* a : agents) {
    ASSERT_TRUE(a->setDestination(a->transform().position() + Vec3{0, 0, -6}));
  }
  s.run(5.0);
  for (NavMeshAgent* a : agents) {
    EXPECT_FALSE(a->hasPath());
    // Neighbours may keep an agent off its exact goal, so ending within its own diameter counts as
    // arrival.
    EXPECT_LT(a->remainingDistance(), 2.0f * a->radius());  // arrived, or held by its neighbours
  }
  // Rebuilt in the middle of a step, for a radius past the crowd's largest,
  // with the crowd full and an agent respawned.
  const int room = s.nav.crowdCapacity();
  // Larger than the 1.0 of the widest agent so far, which forces the crowd to be built anew while
  // all its members are in use.
  agents[0]->setRadius(1.5f);
  // Fills the crowd to exactly its capacity: with 8 places and 7 agents this adds one. The rows of
  // 20, 2 m apart, only come into play for a larger capacity.
  for (int i = 0; static_cast<int>(agents.size()) < room; ++i) {
    agents.push_back(s.spawn({-17.0f + 1.7f * static_cast<float>(i % 20), 0,
                              11.0f + 2.0f * static_cast<float>(i / 20)}));
  }
  EXPECT_EQ(s.nav.crowdAgentCount(), room);
  agents[1]->transform().setPosition({-15, 0, 5});
  for (NavMeshAgent* a : agents) {
    ASSERT_TRUE(a->setDestination(a->transform().position() + Vec3{0, 0, 3}));
  }
  s.run(5.0);
  for (NavMeshAgent* a : agents) {
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_FALSE(a->hasPath());
  }
}

namespace {

// Positions after a long seeded wander over a level with props; checks every
// step that every agent is on the mesh and on the ground.
std::vector<Vec3> longWander(uint64_t seed, int agents, double seconds) {
  NavGeometry g;
  g.terrain = terrain(80);
  // The level has a fixed generator of its own, so it is the same for every wander seed.
  Random layout(99);
  for (int i = 0; i < 25; ++i) {
    g.cylinders.push_back({{layout.range(-35.0f, 35.0f), -0.5f, layout.range(-35.0f, 35.0f)},
                           layout.range(0.3f, 1.5f),
                           3.0f});
  }
  for (int i = 0; i < 8; ++i) {
    g.boxes.push_back({{layout.range(-30.0f, 30.0f), 0.5f, layout.range(-30.0f, 30.0f)},
                       {layout.range(1.0f, 3.0f), 1.5f, layout.range(0.5f, 2.0f)},
                       layout.range(0.0f, 180.0f)});
  }
  g.blockedCircles.push_back({{20, -20}, 6.0f});
  NavScene s(g);
  const NavMesh& mesh = *s.nav.mesh();
  // One generator serves starting points, radii, speeds and destinations, so the order of the
  // draws is part of what the replay depends on.
  Random rng(seed);
  std::vector<NavMeshAgent*> all;
  for (int i = 0; i < agents; ++i) {
    const auto at = mesh.randomPointAround({0, 0, 0}, 35.0f, rng);
    EXPECT_TRUE(at);
    all.push_back(s.spawn(*at, rng.range(0.3f, 0.8f), rng.range(1.5f, 6.0f)));
  }
  const int steps = static_cast<int>(seconds / kStep);
  int bad = 0;
  for (int i = 0; i < steps; ++i) {
    for (NavMeshAgent* a : all) {
      // Only agents without a path draw a new point. If one arrived a step earlier in the second
      // run, every later draw would shift, so a small difference soon spreads to the whole crowd.
      if (a->hasPath()) continue;
      if (auto p = mesh.randomPointAround(a->transform().position(), 15.0f, rng))
        a->setDestination(*p);
    }
    s.run(kStep);
    for (NavMeshAgent* a : all) {
      const Vec3 p = a->transform().position();
      const bool onMesh = mesh.isOnMesh(p, 0.05f, 0.05f);
      const bool onGround = std::fabs(p.y - ground(p.x, p.z)) < 0.01f;
      // The counter goes up only on a failing check, and the limit keeps one fault from printing
      // thousands of lines: the first five are reported.
      if ((!onMesh || !onGround) && bad++ < 5)
        ADD_FAILURE() << "step " << i << ": agent at " << p.x << "," << p.y << "," << p.z
                      << (onMesh ? "" : " off the mesh") << (onGround ? "" : " off the ground");
    }
  }
  std::vector<Vec3> out;
  for (NavMeshAgent* a : all) out.push_back(a->transform().position());
  return out;
}

}  // namespace

TEST(NavMeshAgent, LongSeededWanderStaysOnTheMeshAndReplays) {
  const auto first = longWander(2024, 40, 60.0);
  const auto again = longWander(2024, 40, 60.0);
  // Compared exactly, without a tolerance: 40 agents over 3000 steps must give the same
  // floating-point positions both times.
  EXPECT_EQ(first, again);
}
