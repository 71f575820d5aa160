/*
 * Checks clip playback on an Animation component by stepping a real Engine and reading back clip
 * times, weights and play states. Each test gets a fresh engine and one object with three clips: a
 * 1 s one-shot, a 2 s loop and a 1 s loop. Calls such as play() and crossFade() take effect at
 * once, while clip times and fades advance as the engine steps, so values are checked both
 * straight after a call and after a counted number of steps.
 */
#include "platform/anim/Animation.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

// Steps of 1/8 s are exact in binary, so clip times and weights compare exactly.
constexpr double kStep = 0.125;

class AnimationTest : public ::testing::Test {
 protected:
  Engine e;
  Object* door = e.createObject("Gate");
  Animation* anim = door->addComponentWith<Animation>([](Animation& a) {
    a.addClip("Open", 1.0, false);
    a.addClip("Idle", 2.0, true);
    a.addClip("Walk", 1.0, true);
  });
};

TEST_F(AnimationTest, PlayStartsFromZeroAndStopsTheOthers) {
  ASSERT_TRUE(anim->play("Idle"));
  e.run(3, kStep);
  ASSERT_TRUE(anim->play("Walk"));
  EXPECT_FALSE(anim->isPlaying("Idle"));
  EXPECT_EQ(anim->weight("Idle"), 0.0f);
  EXPECT_EQ(anim->clipTime("Walk"), 0.0);
  EXPECT_EQ(anim->weight("Walk"), 1.0f);
  EXPECT_EQ(anim->currentClip(), "Walk");
  e.step(kStep);
  EXPECT_EQ(anim->clipTime("Walk"), kStep);
  // Stopping leaves currentClip() naming the last clip, so that name doesn't tell whether anything
  // is playing.
  anim->stop();
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(anim->currentClip(), "Walk");
}

TEST_F(AnimationTest, UnknownClipLogsAnErrorNamingObjectAndClip) {
  anim->play("Idle");
  Log::Capture cap;
  EXPECT_FALSE(anim->play("Roar"));
  EXPECT_FALSE(anim->crossFade("Roar", 0.5));
  ASSERT_EQ(cap.lines().size(), 2u);
  EXPECT_EQ(cap.lines()[0].level, LogLevel::Error);
  EXPECT_TRUE(cap.contains("Gate"));
  EXPECT_TRUE(cap.contains("Roar"));
  EXPECT_TRUE(anim->isPlaying("Idle"));  // a failed call changes nothing
  EXPECT_EQ(anim->currentClip(), "Idle");
}

TEST_F(AnimationTest, NonLoopingClipEndsAtItsLengthLoopingClipWraps) {
  anim->play("Open");
  // Seven steps reach 0.875 s of the 1 s clip; the eighth lands exactly on 1.0, and reaching the
  // length is enough to end it.
  e.run(7, kStep);
  EXPECT_TRUE(anim->isPlaying("Open"));
  EXPECT_EQ(anim->clipTime("Open"), 0.875);
  e.step(kStep);
  EXPECT_FALSE(anim->isPlaying("Open"));
  EXPECT_FALSE(anim->isPlaying());

  anim->play("Walk");
  // Ten steps are 1.25 s, which wraps past the 1 s length to 0.25.
  e.run(10, kStep);
  EXPECT_TRUE(anim->isPlaying("Walk"));
  EXPECT_EQ(anim->clipTime("Walk"), 0.25);
}

TEST_F(AnimationTest, CrossFadeMovesWeightOverTheFadeAndThenStopsTheOldClip) {
  anim->play("Idle");
  e.step(kStep);
  ASSERT_TRUE(anim->crossFade("Walk", 0.5));
  EXPECT_EQ(anim->currentClip(), "Walk");
  EXPECT_EQ(anim->weight("Walk"), 0.0f);
  EXPECT_EQ(anim->weight("Idle"), 1.0f);

  // Two of the fade's four steps: Idle had 0.125 s before the fade and gains 0.25, giving 0.375.
  e.run(2, kStep);
  EXPECT_FLOAT_EQ(anim->weight("Walk"), 0.5f);
  EXPECT_FLOAT_EQ(anim->weight("Idle"), 0.5f);
  EXPECT_TRUE(anim->isPlaying("Idle"));
  EXPECT_EQ(anim->clipTime("Idle"), 0.375);  // the old clip keeps moving while it fades

  e.run(2, kStep);
  EXPECT_FLOAT_EQ(anim->weight("Walk"), 1.0f);
  EXPECT_FALSE(anim->isPlaying("Idle"));
  EXPECT_TRUE(anim->isPlaying("Walk"));
  EXPECT_EQ(anim->clipTime("Walk"), 0.5);
}

TEST_F(AnimationTest, CrossFadeInterruptingAFadeStillFinishesOnTime) {
  anim->play("Idle");
  anim->crossFade("Walk", 0.5);
  e.step(kStep);                  // Walk 0.25, Idle 0.75
  anim->crossFade("Open", 0.25);  // both fade out over the next 0.25 s
  // Halfway through the new fade each old clip has half the weight it had when interrupted: Walk
  // 0.25 to 0.125, Idle 0.75 to 0.375. With Open at 0.5 the three still add up to 1.
  e.step(kStep);
  EXPECT_FLOAT_EQ(anim->weight("Open"), 0.5f);
  EXPECT_FLOAT_EQ(anim->weight("Walk"), 0.125f);
  EXPECT_FLOAT_EQ(anim->weight("Idle"), 0.375f);
  e.step(kStep);
  EXPECT_FALSE(anim->isPlaying("Walk"));
  EXPECT_FALSE(anim->isPlaying("Idle"));
  EXPECT_FLOAT_EQ(anim->weight("Open"), 1.0f);

  // A clip that had only just begun fading in is dropped, not left playing at weight 0.
  anim->crossFade("Walk", 0.5);
  // No step separates the two calls, so Walk is still at weight 0 here.
  anim->crossFade("Idle", 0.5);
  EXPECT_FALSE(anim->isPlaying("Walk"));
}

TEST_F(AnimationTest, DefaultClipPlaysOnEveryEnable) {
  // The lambda's settings must be in place before the component is first enabled, since the
  // default clip starts then; the check below comes without a step or a play() call.
  Animation* auto_ = e.createObject("Popup")->addComponentWith<Animation>([](Animation& a) {
    a.addClip("Show", 0.5, false);
    a.setDefaultClip("Show");
  });
  EXPECT_TRUE(auto_->isPlaying("Show"));
  e.run(8, kStep);
  EXPECT_FALSE(auto_->isPlaying());
  auto_->object().setActive(false);
  auto_->object().setActive(true);
  EXPECT_TRUE(auto_->isPlaying("Show"));

  // Without playAutomatically the default clip waits for play().
  Animation* manual = e.createObject("Manual")->addComponentWith<Animation>([](Animation& a) {
    a.addClip("Show", 0.5, false);
    a.setDefaultClip("Show");
    a.setPlayAutomatically(false);
  });
  EXPECT_FALSE(manual->isPlaying());
  EXPECT_TRUE(manual->play());
  EXPECT_TRUE(manual->isPlaying("Show"));
}

TEST_F(AnimationTest, FrozenAtTimeScaleZeroUnlessUsingUnscaledTime) {
  Animation* popup = e.createObject("Popup")->addComponentWith<Animation>([](Animation& a) {
    a.addClip("Close", 0.5, false);
    a.setUseUnscaledTime(true);
  });
  anim->play("Open");
  popup->play("Close");
  e.setTimeScale(0.0);
  e.run(3, kStep);
  EXPECT_EQ(anim->clipTime("Open"), 0.0);
  EXPECT_EQ(popup->clipTime("Close"), 0.375);
  // Unscaled time reaches 0.5 s on the fourth step and ends Close; Open is frozen at 0 but still
  // counts as playing.
  e.step(kStep);
  EXPECT_FALSE(popup->isPlaying());
  EXPECT_TRUE(anim->isPlaying("Open"));
}

}  // namespace
}  // namespace engine
