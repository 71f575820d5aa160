// The orbit camera following a running character frame by frame, taking a
// target assigned after it was made, its pitch limit and field-of-view blend;
// the behaviour manager's turn smoothing and the airborne push.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayerScene.h"

namespace leveltest {
namespace {

TEST(OrbitCamera, FollowsARunningCharacterSmoothlyEveryFrame) {
  // 50 physics steps a second under 60 frames: one frame in six has no step.
  PlayerScene s;
  s.input.setAxis("Vertical", 1.0f);
  s.seconds(1.5);
  ASSERT_GT(s.horizontalVelocity().length(), 4.0f);
  Vec3 last = s.cameraObject->transform().position();
  float shortest = 1e9f, longest = 0.0f;
  for (int i = 0; i < 60; ++i) {
    s.frames(1);
    const Vec3 now = s.cameraObject->transform().position();
    const float moved = (now - last).length();
    shortest = std::min(shortest, moved);
    longest = std::max(longest, moved);
    last = now;
  }
  EXPECT_GT(shortest, 0.6f * longest) << "the view stood still or jumped in some frames";
  EXPECT_GT(shortest, 0.04f);
}

TEST(OrbitCamera, ATargetAssignedLaterSetsTheOffsetAndStartingYaw) {
  Engine e;
  Object* floor = e.createObject("Floor");
  floor->transform().setPosition({0, -0.5f, 0});
  floor->addComponent<BoxCollider>()->setSize({200, 1, 200});
  Object* cameraObject = e.createObject("Main Camera");
  cameraObject->transform().setPosition({20, 3, 4});
  cameraObject->addComponent<Camera>();
  auto* orbit = cameraObject->addComponent<ThirdPersonOrbitCamBasic>();  // nothing to follow yet
  e.run(3, 1.0 / 60.0);

  Object* character = e.createObject("Player");
  character->transform().setPosition({10, 0, 5});
  character->transform().setRotation(Quat::fromEuler(0, 90, 0));  // facing +x
  auto* capsule = character->addComponent<CapsuleCollider>();
  capsule->setHeight(1.8f);
  capsule->setCenter({0, 0.9f, 0});
  orbit->player = character;  // as the level controller does
  e.run(1, 1.0 / 60.0);
  EXPECT_NEAR(orbit->angleH, 90.0f, 1e-3);
  const Vec3 rel{10, 3, -1};
  EXPECT_NEAR((orbit->relCameraPos - rel).length(), 0.0f, 1e-4);
  EXPECT_NEAR(orbit->relCameraPosMag, rel.length() - 0.5f, 1e-4);
  e.run(90, 1.0 / 60.0);
  // Behind the character's heading: pivot (0, 1, 0), then (0.4, 0.5, −2) turned to +x.
  const Vec3 cam = cameraObject->transform().position();
  EXPECT_NEAR(cam.x, 10.0f - 2.0f, 0.05);
  EXPECT_NEAR(cam.y, 1.5f, 0.05);
  EXPECT_NEAR(cam.z, 5.0f - 0.4f, 0.05);
}

TEST(OrbitCamera, PitchFollowsTheLimitInUse) {
  struct Case {
    const char* name;
    float limit;  // given to SetMaxVerticalAngle; NAN: reset instead
    float expected;
  };
  const Case cases[] = {{"raised", 30.0f, 30.0f}, {"lowered", 4.0f, 4.0f}, {"reset", NAN, 10.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerScene s;
    s.orbit->SetMaxVerticalAngle(45.0f);
    if (std::isnan(c.limit)) {
      s.orbit->ResetMaxVerticalAngle();
    } else {
      s.orbit->SetMaxVerticalAngle(c.limit);
    }
    s.input.setAxis("Analog Y", 1.0f);
    s.seconds(2.0);
    EXPECT_FLOAT_EQ(s.orbit->angleV, c.expected);
  }
}

TEST(OrbitCamera, FieldOfViewMovesTowardsTheTargetByTheFrameTime) {
  for (const double frame : {1.0 / 60.0, 1.0 / 20.0}) {
    SCOPED_TRACE(frame);
    PlayerScene s;
    s.frames(1);
    s.orbit->SetFOV(100.0f);
    float expected = s.camera->fieldOfView();
    for (int i = 0; i < 3; ++i) {
      s.e.step(frame);
      expected += (100.0f - expected) * static_cast<float>(frame);
      EXPECT_NEAR(s.camera->fieldOfView(), expected, 1e-3);
    }
  }
}

TEST(BehaviourManager, TurnsTowardsTheStickByTurnSmoothingEachPhysicsStep) {
  for (const float smoothing : {0.06f, 0.25f}) {
    SCOPED_TRACE(smoothing);
    PlayerScene s([&](PlayerScene& p) { p.manager->turnSmoothing = smoothing; });
    s.e.run(5, 0.02);                     // one physics step a frame
    s.input.setAxis("Horizontal", 1.0f);  // to the camera's right: +x, a quarter turn
    s.e.run(1, 0.02);                     // the manager reads the stick after this step
    for (int k = 1; k <= 4; ++k) {
      s.e.run(1, 0.02);
      const float expected = 90.0f * (1.0f - std::pow(1.0f - smoothing, static_cast<float>(k)));
      EXPECT_NEAR(s.character->transform().eulerAngles().y, expected, 0.05f) << "step " << k;
    }
  }
}

TEST(PlayerMovement, TheAirbornePushWaitsWhileTheCharacterTouchesSomething) {
  for (const bool touching : {false, true}) {
    SCOPED_TRACE(touching ? "touching something" : "in the open");
    PlayerScene s;
    s.input.setAxis("Vertical", 1.0f);
    s.seconds(1.0);
    s.tap("Jump");
    s.frames(2);
    ASSERT_TRUE(s.jumping());
    float fastest = 0.0f;
    for (int i = 0; i < 180 && s.jumping(); ++i) {
      // Once off the floor nothing reports contacts; the flag stays as set here.
      if (touching && !s.move->isColliding && !s.manager->IsGrounded()) s.move->isColliding = true;
      s.frames(1);
      fastest = std::max(fastest, s.horizontalVelocity().length());
    }
    if (touching) {
      EXPECT_LT(fastest, 4.5f + 0.2f) << "pushed although touching something";
    } else {
      EXPECT_GT(fastest, 4.5f + 1.0f) << "no push in the open";
    }
  }
}

}  // namespace
}  // namespace leveltest
