/*
 * Exercises an Animator through a stepped Engine: typed parameters addressed by name or hashed id,
 * triggers, the current state's clock, root motion, and the system that advances animators.
 * Transitions come from a controller, whose update() consumes triggers and calls
 * setCurrentState(). Within a frame the state clock advances first and the controller runs after
 * it, which is why a state the controller enters still reads time 0 when the step returns. The
 * last tests add and destroy animators, between frames and during the animation phase, and check
 * which ones remain and how far they ran.
 */
#include "platform/anim/Animator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class AnimatorTest : public ::testing::Test {
 protected:
  Engine e;
  Object* obj = e.createObject("Lion");
  Animator* anim = obj->addComponent<Animator>();
};

// Records each update and runs a tiny rule: "Jump" moves to a one-shot state, which
// returns to "Idle" when it has played through.
class RecordingController : public AnimatorController {
 public:
  // The order of the checks matters: a Jump entered here has normalised time 0, so the return rule
  // below can't fire in the same update. The dt received is already scaled by the animator's speed
  // and is added as z motion, so the root motion sums to the recorded dts.
  void update(Animator& a, double dt) override {
    dts.push_back(dt);
    if (a.currentState().empty()) a.setCurrentState("Idle", 1.0, true);
    if (a.consumeTrigger("Jump")) a.setCurrentState("Jump", 0.5, false);
    if (a.isInState("Jump") && a.currentStateNormalizedTime() >= 1.0) {
      a.setCurrentState("Idle", 1.0, true);
    }
    a.addRootMotion(Vec3{0, 0, static_cast<float>(dt)});
  }
  std::vector<double> dts;
};

TEST_F(AnimatorTest, NameAndIdFormsReachTheSameParameter) {
  anim->setFloat("Speed", 2.5f);
  anim->setBool("Grounded", true);
  anim->setInteger("Weapon", 3);
  anim->setTrigger("attackClaws");
  EXPECT_FLOAT_EQ(anim->getFloat(Animator::stringToHash("Speed")), 2.5f);
  EXPECT_TRUE(anim->getBool(Animator::stringToHash("Grounded")));
  EXPECT_EQ(anim->getInteger(Animator::stringToHash("Weapon")), 3);
  EXPECT_TRUE(anim->getTrigger(Animator::stringToHash("attackClaws")));

  const int h = Animator::stringToHash("H");
  anim->setFloat(h, -0.75f);
  EXPECT_FLOAT_EQ(anim->getFloat("H"), -0.75f);
  EXPECT_TRUE(anim->hasParameter("H"));
  anim->resetTrigger(Animator::stringToHash("attackClaws"));
  EXPECT_FALSE(anim->getTrigger("attackClaws"));
}

TEST_F(AnimatorTest, HashIsStableAndDistinguishesTheGamesNames) {
  // Fixed values: ids may be stored in data, so the hash must never change.
  static_assert(Animator::stringToHash("") == static_cast<int>(2166136261u));
  // Checked at compile time, so a changed hash breaks the build. The value is above the largest
  // 32-bit int, so the id becomes negative; code that handles ids can't assume they are positive.
  static_assert(Animator::stringToHash("a") == static_cast<int>(0xe40c292cu));
  const std::vector<std::string> names = {
      "Speed", "H", "V", "Grounded", "Jump", "attackClaws", "getHit", "DeathPlayer", "closeDialog"};
  // Each of the 36 pairs of the nine names is compared once. Two names with one id couldn't be
  // told apart by the id overloads.
  for (size_t i = 0; i < names.size(); ++i) {
    for (size_t j = i + 1; j < names.size(); ++j) {
      EXPECT_NE(Animator::stringToHash(names[i]), Animator::stringToHash(names[j]))
          << names[i] << " vs " << names[j];
    }
  }
}

TEST_F(AnimatorTest, NeverSetParametersReadAsZeroAndAreNotCreatedByReading) {
  EXPECT_EQ(anim->getFloat("Speed"), 0.0f);
  EXPECT_FALSE(anim->getBool("Grounded"));
  EXPECT_EQ(anim->getInteger("Count"), 0);
  EXPECT_FALSE(anim->getTrigger("Jump"));
  EXPECT_FALSE(anim->consumeTrigger("Jump"));
  anim->resetTrigger("Jump");
  for (const char* n : {"Speed", "Grounded", "Count", "Jump"}) {
    EXPECT_FALSE(anim->hasParameter(n)) << n;
  }
}

TEST_F(AnimatorTest, AParameterKeepsItsFirstKind) {
  anim->setBool("Grounded", true);
  Log::Capture cap;
  // The mismatched set is refused with a log line: the bool stays true, and reading it as a float
  // gives 0 rather than 1.
  anim->setFloat("Grounded", 1.0f);
  EXPECT_TRUE(cap.contains("Lion"));
  EXPECT_TRUE(cap.contains("Grounded"));
  EXPECT_TRUE(anim->getBool("Grounded"));
  EXPECT_EQ(anim->getFloat("Grounded"), 0.0f);
  EXPECT_FALSE(anim->getTrigger("Grounded"));
}

TEST_F(AnimatorTest, DampedFloatConvergesWithoutOvershootAndZeroDampIsExact) {
  float previous = 0.0f;
  // 120 frames are 2 s, twenty times the 0.1 s damp time, enough to come within 0.001 of the
  // target. Each call moves the value on from where the last one left it, so a caller has to
  // repeat the call every frame to arrive.
  for (int i = 0; i < 120; ++i) {
    anim->setFloat("Speed", 1.0f, 0.1f, static_cast<float>(kFrame));
    const float v = anim->getFloat("Speed");
    ASSERT_GE(v, previous) << "frame " << i;
    ASSERT_LE(v, 1.0f) << "frame " << i;
    previous = v;
  }
  EXPECT_NEAR(anim->getFloat("Speed"), 1.0f, 1e-3f);

  // Partway: one frame of a long damp moves only a little.
  anim->setFloat("V", 0.0f);
  anim->setFloat("V", 1.0f, 1.0f, static_cast<float>(kFrame));
  EXPECT_GT(anim->getFloat("V"), 0.0f);
  EXPECT_LT(anim->getFloat("V"), 0.1f);

  anim->setFloat("V", 0.3f, 0.0f, static_cast<float>(kFrame));
  EXPECT_FLOAT_EQ(anim->getFloat("V"), 0.3f);
}

TEST_F(AnimatorTest, TriggersStayUntilResetOrConsumed) {
  anim->setTrigger("getHit");
  e.run(10, kFrame);
  EXPECT_TRUE(anim->getTrigger("getHit"));
  EXPECT_TRUE(anim->consumeTrigger("getHit"));
  EXPECT_FALSE(anim->consumeTrigger("getHit"));
  EXPECT_FALSE(anim->getTrigger("getHit"));

  anim->setTrigger("getHit");
  anim->resetTrigger("getHit");
  EXPECT_FALSE(anim->getTrigger("getHit"));
  EXPECT_TRUE(anim->hasParameter("getHit"));
}

TEST_F(AnimatorTest, ControllerRunsOncePerFrameAndDrivesState) {
  constexpr double kStep = 0.125;  // exact in binary, so state times compare exactly
  auto ctrl = std::make_shared<RecordingController>();
  anim->setController(ctrl);
  e.step(kStep);
  ASSERT_EQ(ctrl->dts.size(), 1u);
  EXPECT_EQ(ctrl->dts[0], kStep);
  EXPECT_TRUE(anim->isInState("Idle"));
  EXPECT_EQ(anim->currentStateTime(), 0.0);  // entered this frame

  e.step(kStep);
  EXPECT_EQ(anim->currentStateTime(), kStep);  // same state: time kept
  anim->setTrigger("Jump");
  e.step(kStep);
  EXPECT_TRUE(anim->isInState(Animator::stringToHash("Jump")));
  EXPECT_FALSE(anim->getTrigger("Jump"));
  e.run(3, kStep);  // 0.375 s into the 0.5 s jump
  EXPECT_TRUE(anim->isInState("Jump"));
  EXPECT_EQ(anim->currentStateNormalizedTime(), 0.75);
  // The fourth step after the jump began brings it to 0.5 s, normalised 1.0, and the controller
  // returns to Idle in that same update. The seven recorded updates are 1 + 1 + 1 + 3 + 1 steps.
  e.step(kStep);
  EXPECT_TRUE(anim->isInState("Idle"));
  EXPECT_EQ(ctrl->dts.size(), 7u);

  e.step(kStep);
  // Idle has run for 0.125 s by now; the restart flag sends its clock back to 0 although the state
  // doesn't change.
  anim->setCurrentState("Idle", 1.0, true, /*restart=*/true);
  EXPECT_EQ(anim->currentStateTime(), 0.0);
}

TEST_F(AnimatorTest, SpeedScalesTheControllersTimeAndRootMotionIsTakenOnce) {
  auto ctrl = std::make_shared<RecordingController>();
  anim->setController(ctrl);
  anim->setSpeed(2.0f);
  e.run(3, 0.1);
  // 0.1 s at speed 2 gives 0.2 per update, and three updates of root motion sum to 0.6. Taking the
  // motion clears it, so a second take gives zero.
  EXPECT_NEAR(ctrl->dts.back(), 0.2, 1e-6);
  Vec3 moved = anim->takeRootMotion();
  EXPECT_NEAR(moved.z, 0.6f, 1e-5f);
  EXPECT_EQ(anim->takeRootMotion(), Vec3{});
  anim->setSpeed(-1.0f);
  EXPECT_EQ(anim->speed(), 0.0f);
}

TEST_F(AnimatorTest, AStatesNormalisedTimeFollowsTheSpeed) {
  struct Case {
    float speed;
    double after;  // normalised time after 0.25 s in a 1 s state
  };
  for (Case c : {Case{1.0f, 0.25}, Case{2.0f, 0.5}, Case{0.5f, 0.125}, Case{0.0f, 0.0}}) {
    SCOPED_TRACE(c.speed);
    anim->setController(std::make_shared<RecordingController>());
    // Restart is passed because the previous case left this same animator in Run, and time kept
    // from it would add to this one. Setting the state before the first update also keeps the
    // controller's empty-state rule from choosing Idle.
    anim->setCurrentState("Run", 1.0, true, true);
    anim->setSpeed(c.speed);
    e.run(2, 0.125);
    EXPECT_NEAR(anim->currentStateNormalizedTime(), c.after, 1e-9);
    EXPECT_NEAR(anim->currentStateTime(), c.after, 1e-9);
  }
}

TEST_F(AnimatorTest, DisabledOrInactiveAnimatorsAreNotAdvanced) {
  auto ctrl = std::make_shared<RecordingController>();
  anim->setController(ctrl);
  anim->setEnabled(false);
  e.step(kFrame);
  // The two conditions are tried one at a time: first a disabled component on an active object,
  // then an enabled one on an inactive object.
  obj->setActive(false);
  anim->setEnabled(true);
  e.step(kFrame);
  EXPECT_TRUE(ctrl->dts.empty());
  obj->setActive(true);
  e.step(kFrame);
  EXPECT_EQ(ctrl->dts.size(), 1u);
}

TEST_F(AnimatorTest, NormalModeFreezesAtTimeScaleZeroUnscaledKeepsRunning) {
  Animator* popup = e.createObject("Popup")->addComponent<Animator>();
  popup->setUpdateMode(Animator::UpdateMode::UnscaledTime);
  // Neither animator has a controller: a state's clock runs without one.
  for (Animator* a : {anim, popup}) a->setCurrentState("Open", 1.0, false);
  e.setTimeScale(0.0);
  e.run(6, 0.1);
  EXPECT_EQ(anim->currentStateTime(), 0.0);
  EXPECT_NEAR(popup->currentStateTime(), 0.6, 1e-9);
}

TEST(AnimationSystemTest, DestroyedComponentsLeaveTheSystem) {
  Engine e;
  Object* a = e.createObject("A");
  Object* b = e.createObject("B");
  a->addComponent<Animator>()->setController(std::make_shared<RecordingController>());
  Animator* onB = b->addComponent<Animator>();
  b->addComponent<Animation>()->addClip("Idle", 1.0, true);
  auto& sys = e.system<AnimationSystem>();
  EXPECT_EQ(sys.animatorCount(), 2u);
  EXPECT_EQ(sys.animationCount(), 1u);

  // One single component and one whole object: the object takes its Animator with it, while b
  // keeps its Animation, so the counts end at 0 and 1.
  e.destroy(onB);
  e.destroy(a);
  EXPECT_EQ(sys.animatorCount(), 2u);  // destruction takes effect at the end of the frame
  e.step(kFrame);
  EXPECT_EQ(sys.animatorCount(), 0u);
  EXPECT_EQ(sys.animationCount(), 1u);
  e.destroy(b);
  e.run(3, kFrame);  // animating after the deletions must touch nothing freed
  EXPECT_EQ(sys.animationCount(), 0u);
}

// A controller that, mid-phase, replaces its object with new animated ones (which
// grows the system's list) and destroys its own; the rest of the phase and the
// following frames must not touch freed memory.
class SpawningController : public AnimatorController {
 public:
  // The creations and the destruction all happen while the system is still going through its
  // animators. The destroy is deferred to the end of the frame, so the reference stays valid until
  // update() returns.
  void update(Animator& a, double) override {
    Engine& e = a.engine();
    for (int i = 0; i < 8; ++i) {
      e.createObject("Cub")->addComponent<Animator>()->setCurrentState("Idle", 1.0, true);
    }
    e.destroy(&a.object());
  }
};

TEST(AnimationSystemTest, AControllerMayCreateAndDestroyAnimatorsDuringThePhase) {
  Engine e;
  e.createObject("Lioness")->addComponent<Animator>()->setController(
      std::make_shared<SpawningController>());
  Animator* survivor = e.createObject("Survivor")->addComponent<Animator>();
  survivor->setCurrentState("Idle", 1.0, true);
  e.step(0.125);
  EXPECT_EQ(e.system<AnimationSystem>().animatorCount(), 9u);
  Animator* cub = e.findObject("Cub")->getComponent<Animator>();
  EXPECT_EQ(cub->currentStateTime(), 0.0);  // created mid-phase: animated from next frame
  e.run(2, 0.125);
  EXPECT_EQ(cub->currentStateTime(), 0.25);
  // Three steps of 0.125 s: the survivor wasn't skipped in the frame when the list grew.
  EXPECT_EQ(survivor->currentStateTime(), 0.375);
}

}  // namespace
}  // namespace engine
