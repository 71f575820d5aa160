/*
 * Checks the easing curves by themselves, then the tween system that applies them to transforms
 * and layouts as engine frames pass. Each fixture test starts a tween, advances a known number of
 * 1/60 s frames and reads the animated property back. Starting a tween returns an id, which
 * reports whether it is running and can cancel it. Completion callbacks write into locals of the
 * test, so those locals must outlive the frames that may fire them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/kits/TweenEase.h"
#include "platform/kits/TweenSystem.h"
#include "platform/ui/RectLayout.h"

namespace {

using namespace engine;

// Turns durations into whole frame counts: 0.25 s is 15 frames and 0.5 s is 30.
constexpr double kFrame = 1.0 / 60.0;

struct EaseCase {
  TweenEase ease;
  float t;
  float expected;
};

TEST(TweenEaseTest, CurvesStartAtZeroLandOnOneAndShapeTheMiddle) {
  // The EaseOut midpoint matches 1 - (1 - t)^2: at t = 0.5 that is 1 - 0.25 = 0.75.
  const EaseCase cases[] = {
      {TweenEase::Linear, 0.0f, 0.0f},       {TweenEase::Linear, 0.25f, 0.25f},
      {TweenEase::Linear, 1.0f, 1.0f},       {TweenEase::EaseOut, 0.0f, 0.0f},
      {TweenEase::EaseOut, 0.5f, 0.75f},     {TweenEase::EaseOut, 1.0f, 1.0f},
      {TweenEase::EaseOutBack, 0.0f, 0.0f},  {TweenEase::EaseOutBack, 1.0f, 1.0f},
      {TweenEase::EaseOutBack, -1.0f, 0.0f},  // clamped below
      {TweenEase::EaseOutBack, 2.0f, 1.0f},   // clamped above
  };
  for (const EaseCase& c : cases) {
    EXPECT_NEAR(evaluateEase(c.ease, c.t), c.expected, 1e-5f)
        << static_cast<int>(c.ease) << " at " << c.t;
  }
  // The overshoot: past the target about 10 % at its peak, back on it at the end.
  float peak = 0.0f;
  // Samples in steps of 0.01, fine enough for the highest sample to fall between the two bounds
  // below.
  for (int i = 0; i <= 100; ++i)
    peak = std::max(peak, evaluateEase(TweenEase::EaseOutBack, i / 100.0f));
  EXPECT_GT(peak, 1.09f);
  EXPECT_LT(peak, 1.11f);
}

class TweenTest : public ::testing::Test {
 protected:
  Engine e;
  // Both this and the box are built from the engine, so the engine has to be declared first.
  TweenSystem& tweens = TweenSystem::of(e);
  Object* box = e.createObject("Box");

  void frames(int n) { e.run(n, kFrame); }
};

TEST_F(TweenTest, AScaleTweenLandsExactlyAfterItsDurationAndCallsBackOnce) {
  box->transform().setLocalScale({2, 2, 2});
  int done = 0;
  TweenId id = tweens.scale(*box, {1, 1, 1}, 0.5, {.onComplete = [&] { ++done; }});
  frames(15);  // halfway, linear
  // From 2 to 1, 15 of 30 frames give 2 - 0.5 = 1.5.
  EXPECT_NEAR(box->transform().localScale().x, 1.5f, 1e-4f);
  frames(14);
  // Frame 29 of 30: one frame short of the end, so still running and no callback yet.
  EXPECT_TRUE(tweens.isRunning(id));
  EXPECT_EQ(done, 0);
  frames(1);  // 30 frames = 0.5 s
  // Exact equality is intended: the last frame has to set the target value itself, not an
  // interpolation close to it.
  EXPECT_EQ(box->transform().localScale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(tweens.isRunning(id));
  frames(10);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, EaseOutBackOvershootsThenSettles) {
  box->transform().setLocalScale({2, 2, 2});
  tweens.scale(*box, {1, 1, 1}, 0.5, {.ease = TweenEase::EaseOutBack});
  float lowest = 2.0f;
  // Steps one frame at a time, because the dip below the target would be missed by reading just
  // the final value.
  for (int i = 0; i < 30; ++i) {
    frames(1);
    lowest = std::min(lowest, box->transform().localScale().x);
  }
  // The travel is 1 unit downwards, so an overshoot of about 10 % reaches roughly 0.9.
  EXPECT_LT(lowest, 0.95f);  // went past 1 on the way
  EXPECT_EQ(box->transform().localScale(), (Vec3{1, 1, 1}));
}

TEST_F(TweenTest, ScaledTweensHoldAtTimeScaleZeroAndRealTimeTweensRunOn) {
  auto* scaledLayout = e.createObject("Scaled")->addComponent<RectLayout>();
  auto* realLayout = e.createObject("Real")->addComponent<RectLayout>();
  scaledLayout->setAnchoredPosition({0, 100});
  realLayout->setAnchoredPosition({0, 100});
  bool realDone = false;
  tweens.moveAnchored(*scaledLayout, {0, 0}, 0.5);
  tweens.moveAnchored(*realLayout, {0, 0}, 0.5,
                      {.clock = TweenClock::Real, .onComplete = [&] { realDone = true; }});
  e.setTimeScale(0.0);
  frames(30);
  EXPECT_EQ(scaledLayout->anchoredPosition(), (Vec2{0, 100}));
  EXPECT_EQ(realLayout->anchoredPosition(), (Vec2{0, 0}));
  EXPECT_TRUE(realDone);
  e.setTimeScale(1.0);
  // The scaled tween made no progress during the pause, so it needs its full 30 frames now.
  frames(30);
  EXPECT_EQ(scaledLayout->anchoredPosition(), (Vec2{0, 0}));
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedEndsQuietly) {
  Object* panel = e.createObject("Panel");
  auto* layout = panel->addComponent<RectLayout>();
  int done = 0;
  // One tween is bound to the object and the other to a component on it; destroying the object has
  // to end both.
  TweenId scaleId = tweens.scale(*panel, {3, 3, 3}, 0.5, {.onComplete = [&] { ++done; }});
  TweenId moveId = tweens.moveAnchored(*layout, {50, 50}, 0.5, {.onComplete = [&] { ++done; }});
  frames(5);
  // Copied by value, since the panel is not read again once it has been destroyed.
  const Vec3 scaleThen = panel->transform().localScale();
  e.destroy(panel);
  // Checked before any further frame: the tween stops counting as running as soon as its target is
  // marked for destruction.
  EXPECT_FALSE(tweens.isRunning(scaleId));
  frames(60);
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(tweens.isRunning(moveId));
  EXPECT_EQ(tweens.runningCount(), 0u);
  // Confirms that the tween had begun to move the scale, so it really was interrupted midway.
  EXPECT_GT(scaleThen.x, 1.0f);
}

TEST_F(TweenTest, StartingAgainOnTheSameTargetAndPropertyReplacesTheRunningTween) {
  auto* layout = box->addComponent<RectLayout>();
  std::vector<const char*> done;
  TweenId first =
      tweens.scale(*box, {5, 5, 5}, 1.0, {.onComplete = [&] { done.push_back("first"); }});
  TweenId move =
      tweens.moveAnchored(*layout, {10, 0}, 0.5, {.onComplete = [&] { done.push_back("move"); }});
  frames(10);
  const float reached = box->transform().localScale().x;
  TweenId second =
      tweens.scale(*box, {0, 0, 0}, 0.5, {.onComplete = [&] { done.push_back("second"); }});
  // The replaced tween ends at once, and its callback is absent from the final list.
  EXPECT_FALSE(tweens.isRunning(first));
  EXPECT_TRUE(tweens.isRunning(move));  // another property of the same object keeps running
  frames(15);
  // The new tween runs from the reached scale to 0 in 30 frames, so 15 frames leave half of it.
  EXPECT_NEAR(box->transform().localScale().x, reached / 2.0f,
              1e-3f);  // from where the first left it
  frames(60);
  EXPECT_EQ(box->transform().localScale(), (Vec3{0, 0, 0}));
  EXPECT_EQ(layout->anchoredPosition(), (Vec2{10, 0}));
  // The move, started at frame 0, ends at frame 30; the second scale, started at frame 10, ends at
  // frame 40.
  EXPECT_EQ(done, (std::vector<const char*>{"move", "second"}));
  EXPECT_FALSE(tweens.isRunning(second));
}

TEST_F(TweenTest, ACompletionMayStartTheNextTweenAndCancelledTweensStayPut) {
  // The callback starts a tween on the same object and property that has just finished, so the
  // system has to cope with additions while it reports completions.
  tweens.scale(*box, {2, 2, 2}, 0.25, {.onComplete = [&] { tweens.scale(*box, {1, 1, 1}, 0.25); }});
  frames(15);
  EXPECT_EQ(box->transform().localScale(), (Vec3{2, 2, 2}));
  frames(15);
  // The follow-up also lands after exactly 15 frames, so no frame is lost between the two.
  EXPECT_EQ(box->transform().localScale(), (Vec3{1, 1, 1}));

  bool called = false;
  TweenId id = tweens.scale(*box, {4, 4, 4}, 0.5, {.onComplete = [&] { called = true; }});
  frames(3);
  tweens.cancel(id);
  // Cancelling neither jumps to the target nor returns to the start; the value reached after 3
  // frames stays.
  const Vec3 held = box->transform().localScale();
  frames(60);
  EXPECT_EQ(box->transform().localScale(), held);
  EXPECT_FALSE(called);

  box->transform().setLocalScale({1, 1, 1});
  tweens.scale(*box, {3, 3, 3}, 0.0);  // lands in the next frame
  // Even with a zero duration, the starting call itself leaves the scale alone.
  EXPECT_EQ(box->transform().localScale(), (Vec3{1, 1, 1}));
  frames(1);
  EXPECT_EQ(box->transform().localScale(), (Vec3{3, 3, 3}));
}

}  // namespace
