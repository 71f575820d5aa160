/*
 * Drives a complete player character and its orbit camera with scripted input, and checks how they
 * walk, sprint, jump, look around and share control. A test builds its own PlayerScene, and table
 * tests build one per case, so no lock, friction or camera angle carries over. The usual order is
 * to set input, advance frames, then read the animator, the body and the script fields, because
 * the scripts react while frames run. Waits are simulated time at 60 frames a second, long enough
 * for smoothed values to settle. A counting behaviour stands in wherever a second one must compete
 * with the move behaviour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PlayerScene.h"

using namespace leveltest;

namespace {

// A behaviour that notes what the manager asks of it.
class Probe : public GenericBehaviour {
 public:
  // Compared with an earlier reading and not with an exact count, since frames of 1/60 s and
  // physics steps of 0.02 s do not line up one to one.
  int steps = 0;
  int overridden = 0;
  void LocalFixedUpdate() override { ++steps; }
  void OnOverride() override { ++overridden; }
};

}  // namespace

TEST(PlayerMovement, SpeedFactorSprintSpeedAndFieldOfView) {
  struct Case {
    const char* name;
    float stick;  // "Vertical"
    bool sprint;
    bool forbidden;      // another subscribed behaviour does not allow sprinting
    float speed;         // the animator's "Speed" once settled
    float metresPerSec;  // the ground speed the animation gives it
    float targetFOV;
  };
  const Case cases[] = {
      {"full forward runs", 1.0f, false, false, 1.0f, 4.5f, 60.0f},
      {"half forward walks", 0.5f, false, false, 0.5f, 1.5f, 60.0f},
      {"sprinting", 1.0f, true, false, 2.0f, 8.0f, 100.0f},
      {"sprint held standing still is no sprint", 0.0f, true, false, 0.0f, 0.0f, 60.0f},
      {"sprint held while another behaviour forbids it", 1.0f, true, true, 1.0f, 4.5f, 60.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerScene s;
    // The veto comes from a behaviour that is merely subscribed: it is neither current nor
    // overriding, yet its canSprint still counts.
    if (c.forbidden) {
      auto* other = s.character->addComponent<Probe>();
      other->canSprint = false;
      s.manager->SubscribeBehaviour(other);
    }
    s.input.setAxis("Vertical", c.stick);
    s.input.setButton("Sprint", c.sprint);
    // 90 frames, enough for the damped animator parameter and the body's speed to reach their
    // final values before they are compared.
    s.seconds(1.5);
    EXPECT_NEAR(s.speedParameter(), c.speed, 0.01);
    EXPECT_NEAR(s.move->speedSeeker, 1.0f, 1e-6) << "starts at the run speed";
    EXPECT_NEAR(s.horizontalVelocity().length(), c.metresPerSec, 0.1);
    // The standing case has no direction of travel to check.
    if (c.metresPerSec > 0) {
      EXPECT_GT(s.body->velocity().z, 0.0f) << "away from the camera";
    }
    // The target is compared exactly because it switches between fixed values; the camera's actual
    // field of view eases after it, so that one gets a loose bound below.
    EXPECT_EQ(s.orbit->targetFOV, c.targetFOV);
    if (c.targetFOV == 100.0f) {
      EXPECT_GT(s.camera->fieldOfView(), 85.0f) << "widening towards 100";
      s.input.setButton("Sprint", false);
      s.frames(1);
      EXPECT_EQ(s.orbit->targetFOV, 60.0f) << "back to the default on release";
      EXPECT_FALSE(s.manager->changedFOV);
    }
  }
}

// Pushes right until the character has turned, then lets go. Speed must die away while the body
// and the manager's last direction stay at +x, so releasing the stick must not turn the character
// back to the camera's heading.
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
  // Written directly in place of a drag. A yaw of −90 degrees turns forward from +z to −x, so a
  // full forward stick should give about −4.5 on x and nearly nothing on z.
  s.orbit->angleH = -90.0f;  // the camera looks along −x
  s.input.setAxis("Vertical", 1.0f);
  s.seconds(2.0);
  EXPECT_LT(s.body->velocity().x, -4.0f);
  EXPECT_NEAR(s.body->velocity().z, 0.0f, 0.2);
}

TEST(PlayerMovement, AStandingJumpOnlyHopsThenLandsAndReleasesTheLock) {
  PlayerScene s;
  // Lets the character settle on the floor first, as the jump needs ground under it.
  s.seconds(0.5);
  ASSERT_TRUE(s.manager->IsGrounded());
  // Both edges of the press fall between two frames, so the button is already up when the next
  // frame starts and the press itself has to be remembered for the scripts.
  s.tap("Jump");
  // Two frames last about 0.033 s, longer than one 0.02 s physics step, so at least one step falls
  // inside them.
  s.frames(2);  // the press reaches the next physics step
  ASSERT_TRUE(s.jumping());
  EXPECT_EQ(s.manager->behaviourLocked, s.move->behaviourCode);
  EXPECT_TRUE(s.move->jump) << "the per-frame check saw the press too";
  EXPECT_EQ(s.capsule->material().dynamicFriction, 0.6f) << "no impulse, no friction change";
  EXPECT_LT(s.body->velocity().y, 3.0f) << "no √(2gh) velocity from a standstill";
  float highest = 0.0f;
  // The cap of 120 frames, two seconds, turns a jump that never lands into a failed expectation
  // below instead of an endless loop.
  for (int i = 0; i < 120 && s.jumping(); ++i) {
    s.frames(1);
    highest = std::max(highest, s.character->transform().position().y);
  }
  EXPECT_GT(highest, 0.15f) << "the jump animation's hop lifted it";
  EXPECT_FALSE(s.jumping()) << "landing ends the jump";
  // Zero means that nobody holds the lock; a behaviour's code is stored there while it does.
  EXPECT_EQ(s.manager->behaviourLocked, 0);
  EXPECT_FALSE(s.move->jump);
  EXPECT_TRUE(s.anim->getBool("Grounded"));

  // With the lock free, the next jump starts again.
  s.frames(5);
  s.tap("Jump");
  s.frames(2);
  EXPECT_TRUE(s.jumping());
}

// With forward speed the jump takes the other path: a real upward velocity, with friction removed
// until landing. The test follows one jump from press to landing and then checks that lock,
// friction and contact flag are all back.
TEST(PlayerMovement, AMovingJumpRisesAtTheJumpVelocityAndGetsItsFrictionBack) {
  PlayerScene s;
  s.input.setAxis("Vertical", 1.0f);
  s.seconds(1.0);
  EXPECT_TRUE(s.move->isColliding) << "touching the floor";
  s.tap("Jump");
  s.frames(2);
  ASSERT_TRUE(s.jumping());
  // √(2 × 9.81 × 1.5) ≈ 5.42, less one step of gravity.
  const float expected = std::sqrt(2.0f * 9.81f * 1.5f) - 9.81f * 0.02f;
  // 5.42 less 0.196 is about 5.23, so readings from roughly 5.03 to 5.43 pass.
  EXPECT_NEAR(s.body->velocity().y, expected, 0.2);
  EXPECT_EQ(s.capsule->material().dynamicFriction, 0.0f);
  EXPECT_EQ(s.capsule->material().staticFriction, 0.0f);
  float fastest = 0.0f;
  bool leftTheFloor = false;
  // Peak speed and loss of contact are gathered over the whole flight because neither has to hold
  // on the last frame, when the character is landing.
  for (int i = 0; i < 180 && s.jumping(); ++i) {
    s.frames(1);
    fastest = std::max(fastest, s.horizontalVelocity().length());
    leftTheFloor = leftTheFloor || !s.move->isColliding;
  }
  EXPECT_TRUE(leftTheFloor) << "the end of the contact clears isColliding";
  // The limit of 5.5 lies a full metre per second above the run speed, so momentum carried over
  // from the run is not enough to pass.
  EXPECT_GT(fastest, 4.5f + 1.0f) << "pushed forward while airborne";
  EXPECT_FALSE(s.jumping());
  EXPECT_EQ(s.manager->behaviourLocked, 0);
  EXPECT_EQ(s.capsule->material().dynamicFriction, 0.6f);
  EXPECT_EQ(s.capsule->material().staticFriction, 0.6f);
  s.seconds(0.5);  // the landing counts from 0.2 above the floor
  EXPECT_TRUE(s.move->isColliding) << "touching the floor again";
}

TEST(PlayerMovement, RisingInTheAirWithoutAJumpLosesTheUpwardSpeed) {
  PlayerScene s;
  s.seconds(0.3);
  // Three metres up is far beyond the ground test's reach, so the character counts as airborne
  // without having jumped.
  s.character->transform().setPosition({0, 3, 0});
  s.body->setVelocity({0, 4, 0});  // thrown upwards by something
  s.seconds(0.1);
  ASSERT_FALSE(s.jumping());
  // Gravity alone would leave about 4 − 0.98 ≈ 3 m/s upwards after 0.1 s, so a value of zero or
  // less shows that the upward speed was taken away.
  EXPECT_LE(s.body->velocity().y, 0.0f);
  EXPECT_LT(s.character->transform().position().y, 3.0f) << "falls from where it was thrown";
}

TEST(PlayerMovement, TheClawFlagFollowsTheAttackPress) {
  PlayerScene s;
  s.seconds(0.2);
  s.tap("Attack");
  // Collected over several frames, because the flag may be set and cleared again before the loop
  // ends.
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
  // Three pixels a frame for five frames is 15 pixels and 4.5 degrees, or 0.3 degrees a pixel. The
  // 500 pixel drags would turn 150 degrees in a single frame and must stop at the limit.
  const Case cases[] = {
      {500.0f, 10, 10.0f}, {-500.0f, 10, -10.0f}, {3.0f, 5, 4.5f}, {-1e6f, 1, -10.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dragPerFrame);
    PlayerScene s;
    Vec2 at{900, 300};  // inside the look field (the right half)
    s.input.setPointer(1, at, true);
    // The finger rests for one frame first, so the drag is measured from a known starting point.
    s.frames(1);
    for (int i = 0; i < c.frames; ++i) {
      at.y += c.dragPerFrame;
      s.input.setPointer(1, at, true);
      s.frames(1);
      // Checked after every frame, so that an overshoot corrected later would still fail.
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
  struct Panel {
    float z;  // centre of a 10 cm panel across the view
    bool trigger;
  };
  struct Case {
    const char* name;
    std::vector<Panel> panels;
    float expectedZ;
  };
  // The camera rests at −2 and comes in by 0.5 at a time. A panel centred at −1.5 still contains
  // the −1.5 position, so −1 is the first clear one. For the panel at −0.6, the −0.5 position is
  // just 5 cm from its face and is refused too, which leaves 0.
  const Case cases[] = {
      {"nothing in the way", {}, -2.0f},
      {"a wall 1.5 m behind", {{-1.5f, false}}, -1.0f},  // no further than needed
      {"a wall right behind", {{-0.6f, false}}, 0.0f},
      {"a trigger is no wall", {{-1.5f, true}}, -2.0f},
      {"a trigger in front of a wall hides nothing", {{-1.0f, true}, {-1.5f, false}}, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerScene s;
    for (const Panel& p : c.panels) {
      Object* wall = s.e.createObject("Wall");
      // At the camera's own height, and 6 m wide and 4 m tall, so the line of sight cannot pass
      // around it.
      wall->transform().setPosition({0, 1.5f, p.z});
      auto* box = wall->addComponent<BoxCollider>();
      box->setSize({6, 4, 0.1f});
      box->setTrigger(p.trigger);
    }
    s.seconds(1.5);
    EXPECT_NEAR(s.orbit->smoothCamOffset.z, c.expectedZ, 0.01);
    // The character stands unturned at the origin, so the camera's world z equals its offset z.
    EXPECT_NEAR(s.cameraObject->transform().position().z, c.expectedZ, 0.02);
  }
}

TEST(OrbitCamera, StartsBehindTheCharactersHeadingWithItsOwnFieldOfView) {
  // Heading and field of view are set before any script is created, so the orbit camera picks them
  // up as its starting values.
  PlayerScene s([](PlayerScene& p) {
    p.character->transform().setRotation(Quat::fromEuler(0, 90, 0));  // facing +x
    p.camera->setFieldOfView(50.0f);
  });
  EXPECT_NEAR(s.orbit->angleH, 90.0f, 1e-3);
  EXPECT_EQ(s.orbit->defaultFOV, 50.0f);
  EXPECT_EQ(s.orbit->targetFOV, 50.0f);
  s.seconds(1.5);
  const Vec3 cam = s.cameraObject->transform().position();
  // Pivot (0, 1, 0), then (0.4, 0.5, −2) turned to face +x.
  EXPECT_NEAR(cam.x, -2.0f, 0.02);
  EXPECT_NEAR(cam.y, 1.5f, 0.02);
  EXPECT_NEAR(cam.z, -0.4f, 0.02);
  EXPECT_NEAR(s.camera->fieldOfView(), 50.0f, 1e-3);

  s.input.setAxis("Vertical", 1.0f);
  s.input.setButton("Sprint", true);
  s.seconds(1.0);
  EXPECT_EQ(s.orbit->targetFOV, 100.0f);
  s.input.setButton("Sprint", false);
  s.frames(1);
  EXPECT_EQ(s.orbit->targetFOV, 50.0f) << "back to the camera's own field of view";
}

// Walks one probe through being current, overriding and shut out by a lock, in that order. Each
// stage builds on the state left by the one before, so the steps cannot be reordered freely.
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

  // Gives the current place back to the move behaviour, so the probe's further steps can come only
  // from overriding.
  s.manager->UnregisterBehaviour(probe->behaviourCode);
  EXPECT_TRUE(s.manager->OverrideWithBehaviour(probe));
  // Refused because the probe is already overriding; the return value tells whether anything
  // changed.
  EXPECT_FALSE(s.manager->OverrideWithBehaviour(probe));
  EXPECT_TRUE(s.manager->IsOverriding());
  EXPECT_TRUE(s.manager->IsOverriding(probe));
  EXPECT_EQ(probe->overridden, 0) << "OnOverride goes to the current (move) behaviour only";
  int before = probe->steps;
  s.frames(3);
  EXPECT_GT(probe->steps, before) << "an overriding behaviour runs instead";
  s.tap("Jump");
  s.frames(2);
  EXPECT_FALSE(s.move->jump) << "no jump request while another behaviour overrides";
  EXPECT_FALSE(s.jumping());
  // The on-screen button raises the request directly, without the override check that stopped the
  // tapped one.
  s.move->jumpBtn();
  EXPECT_TRUE(s.move->jump) << "the on-screen jump button's request";

  // A held lock lets the current behaviour run despite the override.
  s.manager->LockTempBehaviour(s.move->behaviourCode);
  s.manager->LockTempBehaviour(probe->behaviourCode);  // taken already: ignored
  EXPECT_EQ(s.manager->behaviourLocked, s.move->behaviourCode);
  // Given a code, the question is whether someone else holds the lock, so the holder itself gets
  // false. Without a code, any lock counts.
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
  // Switched off by hand, so finding it on again two frames later proves that the manager did it.
  s.body->setUseGravity(false);
  s.frames(2);
  EXPECT_TRUE(s.body->useGravity());
}

TEST(BehaviourManager, GroundedWhenTheSphereBelowTheFeetMeetsSolidGround) {
  // The character's radius is 0.4: the test reaches 0.2 below its feet.
  struct Case {
    const char* name;
    float height;  // of the feet above the floor
    enum { None, Trigger, OwnCollider } below;
    bool grounded;
  };
  // The boxes reach up to y = 1 and the feet are at 1.1, within the 0.2 reach. Such a box would
  // count as ground if triggers or own colliders were not left out, and the real floor is too far
  // away to help.
  const Case cases[] = {
      {"standing", 0.0f, Case::None, true},
      {"just above the floor", 0.15f, Case::None, true},
      {"out of reach", 0.3f, Case::None, false},
      {"over a trigger", 1.1f, Case::Trigger, false},
      {"over one of its own colliders", 1.1f, Case::OwnCollider, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerScene s;
    s.frames(1);
    s.character->transform().setPosition({5, c.height, 5});
    if (c.below != Case::None) {
      Object* box = s.e.createObject("Below", c.below == Case::OwnCollider ? s.character : nullptr);
      // A world position, so the box lands in the same place whether or not it is a child of the
      // character.
      box->transform().setPosition({5, 0.5f, 5});
      auto* collider = box->addComponent<BoxCollider>();
      collider->setSize({1, 1, 1});
      collider->setTrigger(c.below == Case::Trigger);
    }
    // Hands the moved character and the new box to the physics world without running a frame,
    // which would let the character fall from the height under test.
    PhysicsWorld::of(s.e).syncTransforms();
    EXPECT_EQ(s.manager->IsGrounded(), c.grounded);
  }
}
