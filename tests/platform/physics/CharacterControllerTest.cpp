/*
 * Drives a character controller over terrain, boxes, ramps and cliffs and checks where its feet
 * end up and whether it counts as grounded. The controller applies no gravity of its own here: the
 * walker works out a fall speed each frame from the last grounded state and passes the combined
 * displacement to the move call. Each test builds its ground first, usually lets the walker
 * settle, then walks it. The parameterised test runs the same walk against several obstacles whose
 * near side is at z = 2.
 */
#include "platform/physics/CharacterController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestScene.h"

using namespace engine;
using namespace physicstest;

namespace {

struct Walker {
  Engine e;
  CharacterController* cc = nullptr;

  explicit Walker(Vec3 at) {
    Object* o = e.createObject("Walker");
    o->transform().setPosition(at);
    cc = o->addComponent<CharacterController>();
    cc->setRadius(0.4f);
    cc->setHeight(1.8f);
    // Half the height of 1.8, which puts the bottom of the capsule at the object's position.
    cc->setCenter({0, 0.9f, 0});  // origin at the feet
  }
  // Walks for `seconds` at `velocity` with gravity, one move per 1/60 s frame.
  void walk(Vec3 velocity, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
      e.step(1.0 / 60.0);
      float dt = static_cast<float>(e.deltaTime());
      // While grounded, a small constant downward speed keeps the feet pressed to the surface; in
      // the air the speed builds up by gravity. The grounded state comes from the previous move.
      fall = cc->isGrounded() ? -0.5f : fall - 9.81f * dt;
      // The move takes a displacement, not a velocity, hence the factor dt.
      cc->move((velocity + Vec3{0, fall, 0}) * dt);
    }
  }
  Vec3 feet() const { return cc->transform().position(); }
  // Vertical speed, kept between walks so that many one-frame walks behave like one long walk.
  float fall = 0.0f;
};

}  // namespace

TEST(CharacterController, LandsAndWalksOnTerrainStayingGrounded) {
  Walker w({0, 2, 0});
  // The height function receives coordinates relative to the terrain's corner: world x = 0 is 20
  // here, so the height is 0.15 times world x.
  makeTerrain(w.e, {-20, 0, -20}, 41, [](float x, float) { return 0.15f * (x - 20.0f); });
  w.walk({0, 0, 0}, 1.0);
  ASSERT_TRUE(w.cc->isGrounded());
  EXPECT_NEAR(w.feet().y, 0.0f, 0.05);
  int airborne = 0;
  // Walks single frames so that the grounded state is checked after each move.
  for (int i = 0; i < 60; ++i) {
    w.walk({3, 0, 0}, 1.0 / 60.0);  // up the slope
    if (!w.cc->isGrounded()) ++airborne;
  }
  EXPECT_NEAR(w.feet().x, 3.0f, 0.2);
  EXPECT_NEAR(w.feet().y, 0.15f * w.feet().x, 0.06);
  for (int i = 0; i < 60; ++i) {
    // At 6 m/s the slope drops 0.1 * 0.15 = 0.015 m per frame, more than the 0.5 / 60 = 0.008 m of
    // downward push, so the controller itself has to hold the feet to the ground.
    w.walk({-6, 0, 0}, 1.0 / 60.0);  // and briskly down again
    if (!w.cc->isGrounded()) ++airborne;
  }
  EXPECT_EQ(airborne, 0) << "walking a walkable slope keeps the feet on it";
  EXPECT_NEAR(w.feet().y, 0.15f * w.feet().x, 0.06);
}

TEST(CharacterController, WallsStopItStepsAreClimbed) {
  Walker w({0, 0.05f, 0});
  makeFloor(w.e);
  makeBox(w.e, {0, 0.1f, 3}, {4, 0.2f, 1}, 0, "Step");  // 0.2 m: below the step offset
  makeBox(w.e, {0, 1, 8}, {4, 2, 1}, 0, "Wall");        // 2 m: a wall
  w.walk({0, 0, 0}, 0.3);
  w.walk({0, 0, 3}, 1.5);
  EXPECT_NEAR(w.feet().z, 3.0f + 1.5f, 0.3) << "over the step and on";
  EXPECT_GT(w.cc->velocity().z, 2.5f);
  w.walk({0, 0, 3}, 2.0);
  // Wall centre minus half its depth minus the capsule radius: 7.1. Unhindered, the walk would
  // have reached about 10.5.
  EXPECT_NEAR(w.feet().z, 8.0f - 0.5f - 0.4f, 0.05) << "stopped by the wall's face";
  EXPECT_TRUE(w.cc->collisionFlags() & kCollidedSides);
  EXPECT_TRUE(w.cc->isGrounded());
  // Sliding along the wall when walking into it at an angle.
  float x = w.feet().x;
  w.walk({2, 0, 2}, 0.5);
  // The sideways part alone covers 2 * 0.5 = 1 m, and most of it must survive the contact.
  EXPECT_GT(w.feet().x, x + 0.8f);
  EXPECT_NEAR(w.feet().z, 7.1f, 0.05);
}

TEST(CharacterController, FallsWhenNothingIsBelow) {
  Walker w({0, 5, 0});
  w.walk({0, 0, 0}, 0.5);
  EXPECT_FALSE(w.cc->isGrounded());
  // Half a second of accumulated gravity drops it about 1.27 m, to roughly 3.73.
  EXPECT_LT(w.feet().y, 4.0f);
}

namespace {

// Has to match the radius the walker sets, as the stopping limit is derived from it.
constexpr float kRadius = 0.4f;
constexpr float kStepOffset = 0.3f;

// A ramp: a 0.2 m thick board whose top rises at `degrees` along +z from the
// ground line z = `foot`.
void makeRamp(Engine& e, float degrees, float foot) {
  Quat q = Quat::fromEuler(degrees, 0, 0);
  // Picks whichever sign makes the board's forward direction point upwards, so the ramp rises
  // whatever the rotation convention.
  if ((q * Vec3::forward()).y < 0.0f) q = Quat::fromEuler(-degrees, 0, 0);
  const float length = 12.0f;
  Object* o = e.createObject("Ramp");
  o->transform().setRotation(q);
  // From the foot, half the length along the board and half the thickness down from its top face,
  // so the top face starts on the ground line.
  o->transform().setPosition(Vec3{0, 0, foot} + (q * Vec3::forward()) * (0.5f * length) -
                             (q * Vec3::up()) * 0.1f);
  o->addComponent<BoxCollider>()->setSize({8, 0.2f, length});
}

// A heightfield that is flat up to z = `foot` and rises at `degrees` beyond.
void makeHillside(Engine& e, float degrees, float foot) {
  const float rise = std::tan(degrees * kDeg2Rad);
  // The corner lies 10 m before the foot, so local z = 10 is where the rise begins.
  makeTerrain(e, {-10, 0, foot - 10}, 31,
              [rise](float, float z) { return z > 10.0f ? (z - 10.0f) * rise : 0.0f; });
}

struct ObstacleCase {
  const char* name;
  // Deferred until the test has its own engine to build into.
  std::function<void(Engine&)> build;  // something whose near side is at z = 2
  bool walkable;
  float topAt6;  // the surface height at z = 6 (walkable cases)
};

// Found by GoogleTest through argument-dependent lookup, so failures show the case name.
void PrintTo(const ObstacleCase& c, std::ostream* os) {
  *os << c.name;
}

class CharacterControllerObstacle : public ::testing::TestWithParam<ObstacleCase> {};

TEST_P(CharacterControllerObstacle, ClimbsStepsAndWalkableSlopesOnlyAndSlidesAlongTheRest) {
  const ObstacleCase& c = GetParam();
  Walker w({0, 0.05f, 0});
  w.cc->stepOffset = kStepOffset;
  w.cc->slopeLimit = 45.0f;
  makeFloor(w.e);
  c.build(w.e);
  w.walk({0, 0, 0}, 0.2);
  ASSERT_TRUE(w.cc->isGrounded());
  if (c.walkable) {
    w.walk({0, 0, 3}, 2.0);
    EXPECT_NEAR(w.feet().z, 6.0f, 0.35f);
    // For the 25 degree slopes the expected height is 4 * tan(25) = 1.87, since z = 6 is 4 m past
    // the foot.
    EXPECT_NEAR(w.feet().y, c.topAt6, 0.12f);
    EXPECT_TRUE(w.cc->isGrounded());
    return;
  }
  // Straight at it: stopped at the foot, the feet never leave the floor.
  float highest = 0.0f;
  for (int i = 0; i < 180; ++i) {
    w.walk({0, 0, 3}, 1.0 / 60.0);
    highest = std::max(highest, w.feet().y);
  }
  EXPECT_LT(highest, 0.1f) << "climbed it";
  // The limit is 1.8. A flat face stops the centre at 1.6, but the round bottom fits closer to a
  // slanted one: at 60 degrees it touches at about 2 - 0.23 = 1.77.
  EXPECT_LT(w.feet().z, 2.0f - 0.5f * kRadius);
  EXPECT_TRUE(w.cc->isGrounded()) << "standing on the floor in front of it";
  // At an angle: slides along it.
  const float x = w.feet().x;
  w.walk({2, 0, 2}, 1.0);
  EXPECT_GT(w.feet().x, x + 1.5f);
  EXPECT_LT(w.feet().y, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(
    CharacterController, CharacterControllerObstacle,
    ::testing::Values(
        ObstacleCase{"BoxBelowTheStep",
                     [](Engine& e) {
                       // The centre is at half the height so that the box rests on the floor; a
                       // depth of 8 around z = 6 puts its near face at 2. Its top at 0.25 is under
                       // the 0.3 step offset, while the next box at 0.35 is just over it.
                       makeBox(e, {0, 0.125f, 6}, {8, 0.25f, 8});
                     },
                     true, 0.25f},
        ObstacleCase{"BoxJustAboveTheStep",
                     [](Engine& e) {
                       makeBox(e, {0, 0.175f, 6}, {8, 0.35f, 8});
                     },
                     false, 0},
        ObstacleCase{"TallBox",
                     [](Engine& e) {
                       makeBox(e, {0, 0.36f, 6}, {8, 0.72f, 8});
                     },
                     false, 0},
        ObstacleCase{"GentleRamp", [](Engine& e) { makeRamp(e, 25.0f, 2.0f); }, true,
                     4.0f * std::tan(25.0f * kDeg2Rad)},
        ObstacleCase{"SteepRamp", [](Engine& e) { makeRamp(e, 60.0f, 2.0f); }, false, 0},
        ObstacleCase{"GentleHillside", [](Engine& e) { makeHillside(e, 25.0f, 2.0f); }, true,
                     4.0f * std::tan(25.0f * kDeg2Rad)},
        ObstacleCase{"Cliff", [](Engine& e) { makeHillside(e, 60.0f, 2.0f); }, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CharacterController, DroppedOnACliffSlidesDownItAndIsNotGroundedThere) {
  Walker w({0, 6, 5});
  w.cc->slopeLimit = 45.0f;
  makeFloor(w.e);
  makeHillside(w.e, 60.0f, 2.0f);  // at z = 5 the cliff is 5.2 m high
  bool groundedOnTheFace = false;
  for (int i = 0; i < 240; ++i) {
    w.walk({0, 0, 0.5f}, 1.0 / 60.0);  // leaning into it
    // The height condition leaves out the floor at the foot, where being grounded is expected.
    if (w.cc->isGrounded() && w.feet().y > 0.3f) groundedOnTheFace = true;
  }
  EXPECT_FALSE(groundedOnTheFace);
  EXPECT_LT(w.feet().y, 0.3f) << "slid down to its foot";
  EXPECT_LT(w.feet().z, 2.2f);
  EXPECT_TRUE(w.cc->isGrounded());
}

}  // namespace
