#include <gtest/gtest.h>

#include <cmath>

#include "PlayerScene.h"

using namespace leveltest;

TEST(PlayerMovement, SpeedFactorSprintSpeedAndFieldOfView) {
  struct Case {
    const char* name;
    float stick;  // "Vertical"
    bool sprint;
    float speed;         // the animator's "Speed" once settled
    float metresPerSec;  // the ground speed the animation gives it
    float targetFOV;
  };
  const Case cases[] = {
      {"full forward runs", 1.0f, false, 1.0f, 4.5f, 60.0f},
      {"half forward walks", 0.5f, false, 0.5f, 1.5f, 60.0f},
      {"sprinting", 1.0f, true, 2.0f, 8.0f, 100.0f},
      {"sprint held standing still is no sprint", 0.0f, true, 0.0f, 0.0f, 60.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerScene s;
    s.input.setAxis("Vertical", c.stick);
    s.input.setButton("Sprint", c.sprint);
    s.seconds(1.5);
    EXPECT_NEAR(s.speedParameter(), c.speed, 0.01);
    EXPECT_NEAR(s.move->speedSeeker, 1.0f, 1e-6) << "starts at the run speed";
    EXPECT_NEAR(s.horizontalVelocity().length(), c.metresPerSec, 0.1);
    if (c.metresPerSec > 0) {
      EXPECT_GT(s.body->velocity().z, 0.0f) << "away from the camera";
    }
    EXPECT_EQ(s.orbit->targetFOV, c.targetFOV);
    if (c.sprint && c.stick != 0) {
      EXPECT_GT(s.camera->fieldOfView(), 85.0f) << "widening towards 100";
      s.input.setButton("Sprint", false);
      s.frames(1);
      EXPECT_EQ(s.orbit->targetFOV, 60.0f) << "back to the default on release";
      EXPECT_FALSE(s.manager->changedFOV);
    }
  }
}

TEST(PlayerMovement, AtRestSpeedDecaysAndTheHeadingStays) {
  PlayerScene s;
  s.input.setAxis("Horizontal", 1.0f);  // to the camera's right: +x
  s.seconds(2.0);
  EXPECT_NEAR(s.character->transform().eulerAngles().y, 90.0f, 1.0) << "turned to face +x";
  s.input.setAxis("Horizontal", 0.0f);
  s.seconds(1.0);
  EXPECT_LT(s.speedParameter(), 0.01f);
  EXPECT_LT(s.horizontalVelocity().length(), 0.05f);
  EXPECT_NEAR(s.character->transform().eulerAngles().y, 90.0f, 1.0) << "keeps its heading";
  EXPECT_EQ(s.manager->GetLastDirection(), (Vec3{1, 0, 0}));
}

TEST(PlayerMovement, MovementIsRelativeToTheCamera) {
  PlayerScene s;
  s.frames(1);
  s.orbit->angleH = -90.0f;  // the camera looks along −x
  s.input.setAxis("Vertical", 1.0f);
  s.seconds(2.0);
  EXPECT_LT(s.body->velocity().x, -4.0f);
  EXPECT_NEAR(s.body->velocity().z, 0.0f, 0.2);
}

TEST(PlayerMovement, AStandingJumpOnlyHopsThenLandsAndReleasesTheLock) {
  PlayerScene s;
  s.seconds(0.5);
  ASSERT_TRUE(s.manager->IsGrounded());
  s.tap("Jump");
  s.frames(2);  // the press reaches the next physics step
  ASSERT_TRUE(s.jumping());
  EXPECT_EQ(s.manager->behaviourLocked, s.move->behaviourCode);
  EXPECT_TRUE(s.move->jump) << "the per-frame check saw the press too";
  EXPECT_EQ(s.capsule->material().dynamicFriction, 0.6f) << "no impulse, no friction change";
  EXPECT_LT(s.body->velocity().y, 3.0f) << "no √(2gh) velocity from a standstill";
  float highest = 0.0f;
  for (int i = 0; i < 120 && s.jumping(); ++i) {
    s.frames(1);
    highest = std::max(highest, s.character->transform().position().y);
  }
  EXPECT_GT(highest, 0.15f) << "the jump animation's hop lifted it";
  EXPECT_FALSE(s.jumping()) << "landing ends the jump";
  EXPECT_EQ(s.manager->behaviourLocked, 0);
  EXPECT_FALSE(s.move->jump);
  EXPECT_TRUE(s.anim->getBool("Grounded"));

  // With the lock free, the next jump starts again.
  s.frames(5);
  s.tap("Jump");
  s.frames(2);
  EXPECT_TRUE(s.jumping());
}

TEST(PlayerMovement, AMovingJumpRisesAtTheJumpVelocityAndGetsItsFrictionBack) {
  PlayerScene s;
  s.input.setAxis("Vertical", 1.0f);
  s.seconds(1.0);
  s.tap("Jump");
  s.frames(2);
  ASSERT_TRUE(s.jumping());
  // √(2 × 9.81 × 1.5) ≈ 5.42, less one step of gravity.
  const float expected = std::sqrt(2.0f * 9.81f * 1.5f) - 9.81f * 0.02f;
  EXPECT_NEAR(s.body->velocity().y, expected, 0.2);
  EXPECT_EQ(s.capsule->material().dynamicFriction, 0.0f);
  EXPECT_EQ(s.capsule->material().staticFriction, 0.0f);
  float fastest = 0.0f;
  for (int i = 0; i < 180 && s.jumping(); ++i) {
    s.frames(1);
    fastest = std::max(fastest, s.horizontalVelocity().length());
  }
  EXPECT_GT(fastest, 4.5f + 1.0f) << "pushed forward while airborne";
  EXPECT_FALSE(s.jumping());
  EXPECT_EQ(s.manager->behaviourLocked, 0);
  EXPECT_EQ(s.capsule->material().dynamicFriction, 0.6f);
  EXPECT_EQ(s.capsule->material().staticFriction, 0.6f);
}

TEST(PlayerMovement, TheClawFlagFollowsTheAttackPress) {
  PlayerScene s;
  s.seconds(0.2);
  s.tap("Attack");
  bool seen = false;
  for (int i = 0; i < 3; ++i) {
    s.frames(1);
    seen = seen || s.anim->getBool("attackClaws");
  }
  EXPECT_TRUE(seen) << "set in the physics step that sees the press";
  s.frames(3);
  EXPECT_FALSE(s.anim->getBool("attackClaws")) << "cleared once the press has passed";
}

TEST(OrbitCamera, PitchStaysWithinTenDegreesWhateverTheDrag) {
  struct Case {
    float dragPerFrame;  // pixels up the screen
    int frames;
    float expected;
  };
  const Case cases[] = {
      {500.0f, 10, 10.0f}, {-500.0f, 10, -10.0f}, {3.0f, 5, 4.5f}, {-1e6f, 1, -10.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dragPerFrame);
    PlayerScene s;
    Vec2 at{900, 300};  // inside the look field (the right half)
    s.input.setPointer(1, at, true);
    s.frames(1);
    for (int i = 0; i < c.frames; ++i) {
      at.y += c.dragPerFrame;
      s.input.setPointer(1, at, true);
      s.frames(1);
      EXPECT_LE(s.orbit->angleV, 10.0f);
      EXPECT_GE(s.orbit->angleV, -10.0f);
    }
    EXPECT_NEAR(s.orbit->angleV, c.expected, 1e-4);
  }
  // The analog axis too.
  PlayerScene s;
  s.input.setAxis("Analog Y", -1.0f);
  s.seconds(1.0);
  EXPECT_EQ(s.orbit->angleV, -10.0f);
  EXPECT_NEAR(s.cameraObject->transform().eulerAngles().x, 10.0f, 0.01) << "pitched by −angleV";
}

TEST(OrbitCamera, AWallBehindTheCharacterPullsTheCameraInByHalfMetres) {
  struct Case {
    const char* name;
    float wallZ;  // centre of a 10 cm wall across the view; 0 for none
    bool trigger;
    float expectedZ;
  };
  const Case cases[] = {
      {"nothing in the way", 0.0f, false, -2.0f},
      {"a wall 1.5 m behind", -1.5f, false, -1.0f},
      {"a wall right behind", -0.6f, false, 0.0f},
      {"a trigger is no wall", -1.5f, true, -2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerScene s;
    if (c.wallZ != 0.0f) {
      Object* wall = s.e.createObject("Wall");
      wall->transform().setPosition({0, 1.5f, c.wallZ});
      auto* box = wall->addComponent<BoxCollider>();
      box->setSize({6, 4, 0.1f});
      box->setTrigger(c.trigger);
    }
    s.seconds(1.5);
    EXPECT_NEAR(s.orbit->smoothCamOffset.z, c.expectedZ, 0.01);
    EXPECT_NEAR(s.cameraObject->transform().position().z, c.expectedZ, 0.02);
  }
}

namespace {

// A behaviour that notes what the manager asks of it.
class Probe : public GenericBehaviour {
 public:
  int steps = 0;
  int overridden = 0;
  void LocalFixedUpdate() override { ++steps; }
  void OnOverride() override { ++overridden; }
};

}  // namespace

TEST(BehaviourManager, CurrentOverridingAndLockedBehavioursRunAsTheManagerDecides) {
  PlayerScene s;
  auto* probe = s.character->addComponent<Probe>();
  s.frames(1);
  s.manager->SubscribeBehaviour(probe);
  EXPECT_TRUE(s.manager->IsCurrentBehaviour(s.move->behaviourCode));
  EXPECT_NE(probe->behaviourCode, s.move->behaviourCode) << "one code per class";

  s.manager->RegisterBehaviour(probe->behaviourCode);
  s.frames(3);
  EXPECT_GT(probe->steps, 0) << "the current behaviour runs";

  s.manager->UnregisterBehaviour(probe->behaviourCode);
  EXPECT_TRUE(s.manager->OverrideWithBehaviour(probe));
  EXPECT_FALSE(s.manager->OverrideWithBehaviour(probe));
  EXPECT_TRUE(s.manager->IsOverriding());
  EXPECT_TRUE(s.manager->IsOverriding(probe));
  EXPECT_EQ(probe->overridden, 0) << "OnOverride goes to the current (move) behaviour only";
  int before = probe->steps;
  s.frames(3);
  EXPECT_GT(probe->steps, before) << "an overriding behaviour runs instead";

  // A held lock lets the current behaviour run despite the override.
  s.manager->LockTempBehaviour(s.move->behaviourCode);
  s.manager->LockTempBehaviour(probe->behaviourCode);  // taken already: ignored
  EXPECT_EQ(s.manager->behaviourLocked, s.move->behaviourCode);
  EXPECT_FALSE(s.manager->GetTempLockStatus(s.move->behaviourCode));
  EXPECT_TRUE(s.manager->GetTempLockStatus());
  before = probe->steps;
  s.frames(3);
  EXPECT_EQ(probe->steps, before);
  s.manager->UnlockTempBehaviour(probe->behaviourCode);  // not its lock
  EXPECT_NE(s.manager->behaviourLocked, 0);
  s.manager->UnlockTempBehaviour(s.move->behaviourCode);
  EXPECT_TRUE(s.manager->RevokeOverridingBehaviour(probe));
  EXPECT_FALSE(s.manager->RevokeOverridingBehaviour(probe));

  // With no behaviour running and none overriding, the body falls under gravity.
  s.move->setEnabled(false);
  s.body->setUseGravity(false);
  s.frames(2);
  EXPECT_TRUE(s.body->useGravity());
}
