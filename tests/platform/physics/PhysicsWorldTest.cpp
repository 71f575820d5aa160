/*
 * Checks what ray casts, sphere casts, the body count and the world generation report while
 * colliders are created, moved, switched off, put on other layers or carried between scenes. A
 * test builds an Engine, takes the PhysicsWorld that belongs to it, stands boxes, a capsule or a
 * heightfield in the path of a cast, and compares the returned collider, distance or point with
 * expected values. Some tests step the engine between a change and the query; others query in the
 * same frame and expect the change to show. One test sets plain Bullet beside the wrapper to
 * contrast their ray filters.
 */
#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestScene.h"
#include "platform/core/Log.h"

using namespace engine;
using namespace physicstest;

namespace {

// Three walls across the +z axis: layer 3 at z = 5, a trigger at z = 7, layer
// 4 at z = 10. Rays start at the origin.
struct Corridor {
  // Must stay the first member: the world reference and the walls are initialised in declaration
  // order, and their initialisers use it.
  Engine e;
  PhysicsWorld& physics = PhysicsWorld::of(e);
  BoxCollider* near = makeBox(e, {0, 0, 5}, {4, 4, 1}, 3, "Near");
  // On layer 0, so a mask that leaves out just layer 3 still admits it and the TriggerQuery value
  // decides whether a cast reports it.
  BoxCollider* trigger = makeBox(e, {0, 0, 7}, {4, 4, 1}, 0, "Trigger");
  BoxCollider* far = makeBox(e, {0, 0, 10}, {4, 4, 1}, 4, "Far");
  Corridor() { trigger->setTrigger(true); }
};

struct CastCase {
  const char* name;
  uint32_t mask;
  TriggerQuery triggers;
  const char* expected;  // object name of the first hit, nullptr for none
  // Wall centre minus half its depth of 1: the wall at z = 5 is met at 4.5, the trigger at 6.5 and
  // the far wall at 9.5.
  float distance;        // to the near face of that wall
};

// The second and third rows share a mask and differ in the trigger setting alone, which moves the
// first hit from the trigger at 6.5 to the far wall at 9.5.
const CastCase kCastCases[] = {
    {"everything", kAllLayers, TriggerQuery::Collide, "Near", 4.5f},
    {"mask leaves out the near wall", ~layerBit(3), TriggerQuery::Collide, "Trigger", 6.5f},
    {"triggers ignored", ~layerBit(3), TriggerQuery::Ignore, "Far", 9.5f},
    {"only the far wall's layer", layerBit(4), TriggerQuery::Collide, "Far", 9.5f},
    {"a layer nobody is on", layerBit(9), TriggerQuery::Collide, nullptr, 0.0f},
};

}  // namespace

TEST(PhysicsQueries, RayAndSphereCastReportTheFirstHitThatTheMaskAllows) {
  Corridor c;
  for (const CastCase& k : kCastCases) {
    SCOPED_TRACE(k.name);
    auto ray = c.physics.raycast({0, 0, 0}, {0, 0, 1}, 50, k.mask, k.triggers);
    auto sphere = c.physics.sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 50, k.mask, k.triggers);
    // A null name means both casts must come back empty; the continue keeps the checks below from
    // reading a hit that does not exist.
    if (!k.expected) {
      EXPECT_FALSE(ray);
      EXPECT_FALSE(sphere);
      continue;
    }
    ASSERT_TRUE(ray);
    ASSERT_TRUE(ray->collider);
    EXPECT_EQ(ray->collider->object().name(), k.expected);
    EXPECT_NEAR(ray->distance, k.distance, 1e-3);
    EXPECT_NEAR(ray->point.z, k.distance, 1e-3);
    EXPECT_NEAR(ray->normal.z, -1.0f, 1e-4) << "the normal faces the caster";
    ASSERT_TRUE(sphere);
    EXPECT_EQ(sphere->collider->object().name(), k.expected);
    // The distance is how far the sphere's centre travels, while the point lies on the wall: for
    // the near wall 4.5 - 0.5 = 4.0 travelled, with the contact still at z = 4.5.
    EXPECT_NEAR(sphere->distance, k.distance - 0.5f, 0.02) << "the sphere stops a radius short";
    EXPECT_NEAR(sphere->point.z, k.distance, 0.02);
  }
}

TEST(PhysicsQueries, AllHitsComeNearestFirstAndTheFirstHitFormCanIgnoreAnObject) {
  Corridor c;
  std::vector<RaycastHit> hits;
  // The direction has length 2, so this also covers a direction that is not a unit vector. The
  // count is asserted because the next lines index three hits.
  ASSERT_EQ(c.physics.raycastAll({0, 0, 0}, {0, 0, 2}, hits, 50), 3u);
  EXPECT_EQ(hits[0].collider.get(), c.near);
  EXPECT_EQ(hits[1].collider.get(), c.trigger);
  EXPECT_EQ(hits[2].collider.get(), c.far);
  // The vector still holds the hits of the call above, yet the result must count this cast alone.
  // A centre path of 8 plus the radius of 0.3 reaches 8.3, past the trigger's face at 6.5 but
  // short of the far wall at 9.5.
  EXPECT_EQ(c.physics.sphereCastAll({0, 0, 0}, 0.3f, {0, 0, 1}, hits, 8), 2u)
      << "the far wall is beyond the cast's length";

  // Two filters work together here: the near wall drops out by its object and the trigger by the
  // trigger setting, which leaves the far wall.
  auto skipped = c.physics.raycast({0, 0, 0}, {0, 0, 1}, 50, kAllLayers, TriggerQuery::Ignore,
                                   &c.near->object());
  ASSERT_TRUE(skipped);
  EXPECT_EQ(skipped->collider.get(), c.far);
}

TEST(PhysicsQueries, CastsStartingInsideAColliderDoNotReportIt) {
  Engine e;
  auto& physics = PhysicsWorld::of(e);
  // Spans -1 to 1 on each axis, so both casts start at its centre, and the sphere of radius 0.2
  // starts wholly inside it.
  makeBox(e, {0, 0, 0}, {2, 2, 2}, 0, "Around");
  BoxCollider* wall = makeBox(e, {0, 0, 6}, {2, 2, 1}, 0, "Wall");
  auto ray = physics.raycast({0, 0, 0}, {0, 0, 1}, 20);
  auto sphere = physics.sphereCast({0, 0, 0}, 0.2f, {0, 0, 1}, 20);
  ASSERT_TRUE(ray && sphere);
  EXPECT_EQ(ray->collider.get(), wall);
  EXPECT_EQ(sphere->collider.get(), wall);
}

// Bullet tests a ray's filter both ways: a default ray (group 1) also needs
// the object's mask to let group 1 in. Our queries test the layer alone.
TEST(PhysicsQueries, AnObjectWhoseLayerCollidesWithNothingIsStillHitByAMaskThatNamesIt) {
  Engine e;
  auto& physics = PhysicsWorld::of(e);
  // Covers all 32 layers, layer 6 itself included, so no layer is left that the box could collide
  // with.
  for (int other = 0; other < 32; ++other) physics.setLayersCollide(6, other, false);
  BoxCollider* loner = makeBox(e, {0, 0, 5}, {2, 2, 1}, 6, "Loner");
  auto hit = physics.raycast({0, 0, 0}, {0, 0, 1}, 20, layerBit(6));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider.get(), loner);
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 20, ~layerBit(6)));

  // The trap itself, in plain Bullet: the same filter bits, a default ray.
  btDefaultCollisionConfiguration config;
  // The world keeps pointers to the dispatcher and the broadphase, so they are declared before it
  // and destroyed after it.
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &config);
  // Bullet takes half extents: this is the same 2 x 2 x 1 box as the one above.
  btBoxShape shape(btVector3(1, 1, 0.5f));
  btCollisionObject object;
  object.setCollisionShape(&shape);
  object.getWorldTransform().setOrigin(btVector3(0, 0, 5));
  // Group is the bit of layer 6 and the mask is 0. The default ray's group 1 combined with mask 0
  // gives 0, so Bullet rejects the pair before testing the shape.
  world.addCollisionObject(&object, static_cast<int>(layerBit(6)), 0);
  btCollisionWorld::ClosestRayResultCallback plain(btVector3(0, 0, 0), btVector3(0, 0, 20));
  world.rayTest(btVector3(0, 0, 0), btVector3(0, 0, 20), plain);
  EXPECT_FALSE(plain.hasHit()) << "Bullet's default ray misses it";
  // The object and its shape are destroyed before the world, whose destructor still walks the
  // objects it holds, so this one has to be taken out first.
  world.removeCollisionObject(&object);
}

TEST(PhysicsQueries, UnlimitedRaysAndZeroDirectionsAreSafe) {
  Engine e;
  auto& physics = PhysicsWorld::of(e);
  makeFloor(e);
  // No length is passed, so the default reach has to cover the 500 m down to the floor.
  auto hit = physics.raycast({3, 500, 2}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 0.0f, 1e-3);
  // A zero direction cannot be normalised; the query must answer with no hit.
  EXPECT_FALSE(physics.raycast({3, 5, 2}, {0, 0, 0}));
  // This direction does point at the floor, so the zero length alone accounts for the miss.
  EXPECT_FALSE(physics.sphereCast({3, 5, 2}, 0.5f, {0, -1, 0}, 0.0f));
}

// A heightfield shape is centred on its height range and reads its samples in
// place: the collider must offset the body and own the samples.
TEST(Heightfield, SamplesSitAtTheirOwnHeightsAndOutliveTheVectorTheyCameIn) {
  Engine e;
  auto& physics = PhysicsWorld::of(e);
  Object* o = e.createObject("Terrain");
  // The y of 1 is added to each sample: 10, 14 and 20 should be found at 11, 15 and 21.
  o->transform().setPosition({-2, 1, -2});
  auto* field = o->addComponent<HeightfieldCollider>();
  {
    std::vector<float> heights(16, 10.0f);  // 4 x 4 samples, 2 m apart
    // Row 1, column 1 lies at -2 + 1 · 2 = 0 on both axes, so this peak stands at world x = 0, z =
    // 0. The one in the next line stands at x = 2, z = 2.
    heights[1 * 4 + 1] = 14;
    heights[2 * 4 + 2] = 20;
    ASSERT_TRUE(field->setHeights(4, 4, heights, 2.0f, 2.0f));
    // Nine elements fit the capacity of sixteen, so the old buffer is overwritten in place. A
    // shape still reading it would show -99 in its first samples.
    heights.assign(9, -99.0f);  // the caller's copy is gone; Bullet must not read it
  }
  struct Probe {
    float x, z, y;
  };
  // The first probe falls halfway between two samples of 10, which checks the surface between
  // samples; the other three fall exactly on samples.
  for (Probe p : {Probe{-1, -2, 11}, Probe{0, 0, 15}, Probe{2, 2, 21}, Probe{0, 2, 11}}) {
    auto hit = physics.raycast({p.x, 100, p.z}, {0, -1, 0});
    ASSERT_TRUE(hit) << p.x << "," << p.z;
    EXPECT_NEAR(hit->point.y, p.y, 1e-3) << p.x << "," << p.z;
  }
  // Four samples 2 m apart span 3 · 2 = 6 m, so x and z run from -2 to 4. The height limits are
  // those of the lowest and highest sample, with no margin added.
  Bounds b = field->bounds();
  EXPECT_NEAR(b.min().y, 11.0f, 1e-4);
  EXPECT_NEAR(b.max().y, 21.0f, 1e-4);
  EXPECT_NEAR(b.min().x, -2.0f, 1e-4);
  EXPECT_NEAR(b.max().z, 4.0f, 1e-4);

  // New samples rebuild the shape before the next query.
  ASSERT_TRUE(field->setHeights(2, 2, {3, 3, 3, 3}, 4.0f, 4.0f));
  // The old samples had a peak of 15 at this spot; the new flat field gives 1 + 3 = 4.
  auto hit = physics.raycast({0, 100, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 4.0f, 1e-3);
  {
    Log::Capture log;
    // Nine samples are announced and three are passed: the call must return false and log the
    // reason.
    EXPECT_FALSE(field->setHeights(3, 3, {1, 2, 3}));
    EXPECT_TRUE(log.contains("heightfield"));
  }
}

TEST(PhysicsScenes, EachLoadedSceneHasItsOwnWorldAndKeptObjectsMoveIntoTheNext) {
  Engine e;
  auto& physics = PhysicsWorld::of(e);
  e.registerScene("A", [](Engine& en) {
    makeBox(en, {0, 0, 5}, {2, 2, 1}, 0, "SceneWall");
    en.keepAcrossLoads(&makeBox(en, {0, 0, 9}, {2, 2, 1}, 0, "Kept")->object());
  });
  // Adds nothing of its own, so the single body counted after the second load must be the kept
  // one.
  e.registerScene("B", [](Engine&) {});
  e.loadScene("A");
  e.step(kStep);
  // Read while scene A is loaded; a greater number later shows that the load brought a new world.
  const uint64_t generation = physics.worldGeneration();
  EXPECT_EQ(physics.bodyCount(), 2u);
  e.loadScene("B");
  e.step(kStep);
  EXPECT_GT(physics.worldGeneration(), generation);
  EXPECT_EQ(physics.bodyCount(), 1u);
  // The wall of scene A stood at z = 5, in front of the kept box at z = 9. Had it survived the
  // load, this ray would report it first.
  auto hit = physics.raycast({0, 0, 0}, {0, 0, 1}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Kept");
}

TEST(PhysicsScenes, InactiveObjectsLeaveTheWorldAndComeBack) {
  Engine e;
  auto& physics = PhysicsWorld::of(e);
  BoxCollider* wall = makeBox(e, {0, 0, 5}, {2, 2, 1});
  e.step(kStep);
  wall->object().setActive(false);
  e.step(kStep);
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 20));
  wall->object().setActive(true);
  e.step(kStep);
  EXPECT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 20));
  // Unlike the activity changes above, this one is queried with no step in between.
  wall->setEnabled(false);
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 20));
  e.destroy(&wall->object());
  e.step(kStep);
  EXPECT_EQ(physics.bodyCount(), 0u);
}

namespace {

struct StateChangeCase {
  // Also used as the suffix of the test's name, for which googletest accepts letters, digits and
  // underscores, not spaces.
  const char* name;
  // Changes the near wall (or its parent) within the frame; returns whether a
  // query for layer 3 should still meet the near wall.
  std::function<bool(Object& wall, Object& parent)> change;
};

// googletest finds this through argument-dependent lookup, so it has to stay in the namespace of
// the type it prints.
void PrintTo(const StateChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class QueriesSeeStateAtOnce : public ::testing::TestWithParam<StateChangeCase> {};

TEST_P(QueriesSeeStateAtOnce, WithoutWaitingForAPhysicsStep) {
  Engine e;
  PhysicsWorld& physics = PhysicsWorld::of(e);
  Object* parent = e.createObject("Pack");
  BoxCollider* wall = makeBox(e, {0, 0, 5}, {4, 4, 1}, 3, "Near");
  wall->object().setParent(parent);
  // Stays inactive throughout. At z = 3 on the queried layer it would be met at 2.5, before the
  // wall's 4.5, so if it leaked into the queries the cases that expect the wall would fail.
  Object* late = e.createObject("Late", nullptr, false);  // built while inactive
  late->setLayer(3);
  late->transform().setPosition({0, 0, 3});
  late->addComponent<BoxCollider>()->setSize({4, 4, 1});
  e.run(2, kStep);
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 20, layerBit(3)));

  // Some changes run a step of their own, but what they do last comes after that step, so the
  // queries below still face a change no step has processed.
  const bool seen = GetParam().change(wall->object(), *parent);
  // Every query of this frame, before any physics step.
  const uint32_t mask = layerBit(3);
  auto ray = physics.raycast({0, 0, 0}, {0, 0, 1}, 20, mask);
  auto sphere = physics.sphereCast({0, 0, 0}, 0.3f, {0, 0, 1}, 20, mask);
  std::vector<RaycastHit> hits;
  physics.raycastAll({0, 0, 0}, {0, 0, 1}, hits, 20, mask);
  bool inAll = false;
  for (const auto& h : hits) inAll = inAll || h.collider.get() == wall;
  // An empty result and a hit on some other collider both count as not seeing the wall.
  const auto hitsWall = [&](const std::optional<RaycastHit>& h) {
    return h && h->collider.get() == wall;
  };
  EXPECT_EQ(hitsWall(ray), seen);
  EXPECT_EQ(hitsWall(sphere), seen);
  EXPECT_EQ(inAll, seen);
  // The same holds after the next step.
  e.run(1, kStep);
  EXPECT_EQ(hitsWall(physics.raycast({0, 0, 0}, {0, 0, 1}, 20, mask)), seen);
}

INSTANTIATE_TEST_SUITE_P(PhysicsQueries, QueriesSeeStateAtOnce,
                         ::testing::Values(StateChangeCase{"Deactivated",
                                                           [](Object& w, Object&) {
                                                             w.setActive(false);
                                                             return false;
                                                           }},
                                           StateChangeCase{"ParentDeactivated",
                                                           [](Object&, Object& p) {
                                                             // The wall's own active flag is left alone; it must
                                                             // vanish because its parent did.
                                                             p.setActive(false);
                                                             return false;
                                                           }},
                                           StateChangeCase{"DeactivatedAndBackAgain",
                                                           [](Object& w, Object&) {
                                                             w.setActive(false);
                                                             // A whole step passes while the wall is off, so
                                                             // switching it on has to bring it back, not merely
                                                             // cancel a change still waiting.
                                                             w.engine().run(1, kStep);
                                                             w.setActive(true);
                                                             return true;
                                                           }},
                                           StateChangeCase{"MovedToALayerTheQueryDoesNotName",
                                                           [](Object& w, Object&) {
                                                             // The wall remains active and in place; the layer
                                                             // alone takes it out of the query's mask.
                                                             w.setLayer(5);
                                                             return false;
                                                           }},
                                           StateChangeCase{"MovedBackToALayerTheQueryNames",
                                                           [](Object& w, Object&) {
                                                             w.setLayer(5);
                                                             w.engine().run(1, kStep);
                                                             w.setLayer(3);
                                                             return true;
                                                           }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsQueries, AnObjectActivatedThisFrameIsHitAtOnce) {
  Engine e;
  PhysicsWorld& physics = PhysicsWorld::of(e);
  Object* o = e.createObject("Crate", nullptr, false);
  o->transform().setPosition({0, 0, 4});
  o->addComponent<BoxCollider>()->setSize({2, 2, 2});
  e.run(2, kStep);
  ASSERT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 20));
  // The crate went through two steps while inactive and is queried with no step after this line.
  o->setActive(true);
  auto hit = physics.raycast({0, 0, 0}, {0, 0, 1}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->object(), o);
}

}  // namespace

// A collider without a body that the game walks about (a creature's capsule
// placed by the crowd) answers rays at every step's place, whether it crept a
// few centimetres or jumped metres, and never where it was, nor in the room
// the broadphase keeps around it.
TEST(PhysicsQueries, AWalkedColliderIsFoundWhereItIsAtEveryStep) {
  Engine e;
  PhysicsWorld& physics = PhysicsWorld::of(e);
  Object* walker = e.createObject("Walker");
  auto* cap = walker->addComponent<CapsuleCollider>();
  cap->setRadius(0.4f);
  cap->setHeight(1.2f);
  e.step(kStep);

  auto hitsWalker = [&](float x) {
    // Shoots straight down from y = 5. The capsule is centred at y = 0 and reaches 0.6 up, so a
    // hit depends on whether x lies over it.
    auto hit = physics.raycast({x, 5, 0}, {0, -1, 0}, 10, kAllLayers, TriggerQuery::Ignore);
    return hit && hit->collider.get() == cap;
  };
  float x = 0.0f;
  for (int i = 0; i < 100; ++i) {
    x += 0.03f;  // 1.8 m/s at 60 steps a second
    walker->transform().setPosition({x, 0, 0});
    e.step(kStep);
    ASSERT_TRUE(hitsWalker(x)) << "step " << i;
    ASSERT_TRUE(hitsWalker(x + 0.35f)) << "its edge, step " << i;
    // The radius is 0.4, so 0.5 behind the centre is just 0.1 outside the shape: a stale position
    // or a test against a padded box would report a hit here.
    ASSERT_FALSE(hitsWalker(x - 0.5f)) << "where it was, step " << i;
  }
  for (float jump : {20.0f, -35.0f, 0.5f}) {
    x += jump;
    walker->transform().setPosition({x, 0, 0});
    e.step(kStep);
    EXPECT_TRUE(hitsWalker(x)) << "after a jump of " << jump;
    EXPECT_FALSE(hitsWalker(x - jump)) << "after a jump of " << jump;
  }
  // Laid on its side without moving, it reaches further along x.
  walker->transform().setRotation(Quat::fromEuler({0, 0, 90}));
  e.step(kStep);
  EXPECT_TRUE(hitsWalker(x + 0.55f)) << "turned";

  // A wide slab moved a little is found at its new edge too.
  BoxCollider* slab = makeBox(e, {0, 0, 50}, {30, 1, 30}, 0, "Slab");
  e.step(kStep);
  slab->object().transform().setPosition({0.5f, 0, 50});
  e.step(kStep);
  // The slab's edge moved from 15 to 15.5, so x = 15.3 is over it only in its new place.
  auto edge = physics.raycast({15.3f, 5, 50}, {0, -1, 0}, 10);
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->collider.get(), slab);
}
