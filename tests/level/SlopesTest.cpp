// The player character on slopes: walkable ones are walked along the ground at
// a speed that drops as they steepen, cliffs are refused, and only walkable
// ground counts as ground.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayerScene.h"
#include "platform/physics/HeightfieldCollider.h"

namespace leveltest {
namespace {

constexpr float kFoot = 3.0f;  // where the slopes start, ahead of the character (+z)

float rise(float degrees) {
  return std::tan(degrees * kDeg2Rad);
}

// A hillside over the floor: flat up to z = kFoot, then rising at `degrees`.
void makeHillside(Engine& e, float degrees) {
  const int columns = 41, rows = 40;
  std::vector<float> h(static_cast<size_t>(columns * rows));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      h[static_cast<size_t>(r * columns + c)] = std::max(0.0f, float(r) - 1.0f) * rise(degrees);
    }
  }
  Object* o = e.createObject("Hillside");
  o->transform().setPosition({-20, 0, kFoot - 1.0f});
  o->addComponent<HeightfieldCollider>()->setHeights(columns, rows, std::move(h));
}

struct SlopeCase {
  float degrees;
  float slowest, fastest;  // speed along the ground, m/s, over the last second
};

TEST(PlayerOnSlopes, WalksAlongWalkableGroundSlowerAsItSteepensAndRefusesCliffs) {
  const SlopeCase cases[] = {
      {0.0f, 4.2f, 4.8f},                   // the run speed
      {15.0f, 4.1f, 4.8f},                  // gentle: as on the flat
      {35.0f, 0.45f * 4.5f, 0.85f * 4.5f},  // steep but walkable: slowed
  };
  for (const SlopeCase& c : cases) {
    SCOPED_TRACE(c.degrees);
    PlayerScene s;
    makeHillside(s.e, c.degrees);
    s.input.setAxis("Vertical", 1.0f);
    s.seconds(3.0);
    const Vec3 before = s.character->transform().position();
    int airborne = 0;
    for (int i = 0; i < 60; ++i) {
      s.frames(1);
      if (!s.manager->IsGrounded()) ++airborne;
    }
    const Vec3 after = s.character->transform().position();
    const float along = (after - before).length();
    EXPECT_GE(along, c.slowest);
    EXPECT_LE(along, c.fastest);
    EXPECT_EQ(airborne, 0) << "left the ground on a walkable slope";
    const float ground = std::max(0.0f, after.z - kFoot) * rise(c.degrees);
    EXPECT_NEAR(after.y, ground, 0.25f) << "feet on the slope";
  }
}

TEST(PlayerOnSlopes, ACliffIsNeitherClimbedNorGround) {
  PlayerScene s;
  makeHillside(s.e, 60.0f);
  s.input.setAxis("Vertical", 1.0f);
  float highest = 0.0f;
  for (int i = 0; i < 240; ++i) {
    s.frames(1);
    highest = std::max(highest, s.character->transform().position().y);
  }
  EXPECT_LT(highest, 0.5f) << "ran up the cliff";
  EXPECT_LT(s.character->transform().position().z, kFoot + 0.3f);
  EXPECT_TRUE(s.manager->IsGrounded()) << "standing on the floor at its foot";

  // Put on the face itself: no footing there, so no jump; it slides down to the foot.
  s.input.setAxis("Vertical", 0.0f);
  s.character->transform().setPosition({0, 3.0f * rise(60.0f) + 0.1f, kFoot + 3.0f});
  s.body->setVelocity({});
  s.frames(3);
  EXPECT_FALSE(s.manager->IsGrounded());
  s.tap("Jump");
  s.frames(2);
  EXPECT_FALSE(s.jumping()) << "jumped off a cliff face";
  s.seconds(3.0);
  EXPECT_LT(s.character->transform().position().y, 0.3f);
  EXPECT_TRUE(s.manager->IsGrounded());
}

}  // namespace
}  // namespace leveltest
