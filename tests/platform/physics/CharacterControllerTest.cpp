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
    cc->setCenter({0, 0.9f, 0});  // origin at the feet
  }
  // Walks for `seconds` at `velocity` with gravity, one move per 1/60 s frame.
  void walk(Vec3 velocity, double seconds) {
    float fall = 0.0f;
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
      e.step(1.0 / 60.0);
      float dt = static_cast<float>(e.deltaTime());
      fall = cc->isGrounded() ? -0.5f : fall - 9.81f * dt;
      cc->move((velocity + Vec3{0, fall, 0}) * dt);
    }
  }
  Vec3 feet() const { return cc->transform().position(); }
};

}  // namespace

TEST(CharacterController, LandsAndWalksOnTerrainStayingGrounded) {
  Walker w({0, 2, 0});
  makeTerrain(w.e, {-20, 0, -20}, 41, [](float x, float) { return 0.15f * (x - 20.0f); });
  w.walk({0, 0, 0}, 1.0);
  ASSERT_TRUE(w.cc->isGrounded());
  EXPECT_NEAR(w.feet().y, 0.0f, 0.05);
  int airborne = 0;
  for (int i = 0; i < 60; ++i) {
    w.walk({3, 0, 0}, 1.0 / 60.0);  // up the slope
    if (!w.cc->isGrounded()) ++airborne;
  }
  EXPECT_NEAR(w.feet().x, 3.0f, 0.2);
  EXPECT_NEAR(w.feet().y, 0.15f * w.feet().x, 0.06);
  for (int i = 0; i < 60; ++i) {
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
  EXPECT_NEAR(w.feet().z, 8.0f - 0.5f - 0.4f, 0.05) << "stopped by the wall's face";
  EXPECT_TRUE(w.cc->collisionFlags() & kCollidedSides);
  EXPECT_TRUE(w.cc->isGrounded());
  // Sliding along the wall when walking into it at an angle.
  float x = w.feet().x;
  w.walk({2, 0, 2}, 0.5);
  EXPECT_GT(w.feet().x, x + 0.8f);
  EXPECT_NEAR(w.feet().z, 7.1f, 0.05);
}

TEST(CharacterController, FallsWhenNothingIsBelow) {
  Walker w({0, 5, 0});
  w.walk({0, 0, 0}, 0.5);
  EXPECT_FALSE(w.cc->isGrounded());
  EXPECT_LT(w.feet().y, 4.0f);
}
