/*
 * Tests the engine's clock and physics stepping, random numbers and noise, the event record,
 * logging and other services, per-process singletons and rotation maths. The engine tests run
 * frames of a chosen length and then read back counters or recorded events; the others call the
 * functions and classes directly. Physics steps follow scaled time, which runs beside real time,
 * and recorded events carry both. A Log::Capture has to be opened before the call whose message it
 * should hold.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Recorder.h"
#include "platform/core/Log.h"
#include "platform/core/Noise.h"
#include "platform/core/ProcessStatic.h"
#include "platform/core/Singleton.h"

using namespace engine;
using enginetest::kFrame;
using enginetest::Recorder;

TEST(Time, PhysicsStepsFollowScaledTimeAndStopWhenFrozen) {
  Engine e;
  auto* r = e.createObject("R")->addComponent<Recorder>();
  e.runFor(1.0, 1.0 / 60.0);
  // One scaled second holds 50 steps of 0.02 s. The tolerance of 1 covers a last step that
  // rounding in sixty summed frames may push to either side of the end.
  EXPECT_NEAR(r->physicsSteps, 50, 1);
  EXPECT_NEAR(e.time(), 1.0, 1e-9);
  e.setTimeScale(0.0);
  int before = r->physicsSteps, frames = r->frames;
  e.runFor(1.0);
  EXPECT_EQ(r->physicsSteps, before) << "no physics step while frozen";
  EXPECT_GT(r->frames, frames) << "frame hooks still run";
  EXPECT_DOUBLE_EQ(e.deltaTime(), 0.0);
  EXPECT_NEAR(e.unscaledDeltaTime(), 1.0 / 60.0, 1e-12);
  {
    Log::Capture cap;
    e.setTimeScale(-1.0);
    EXPECT_TRUE(cap.contains("refused"));
  }
  EXPECT_DOUBLE_EQ(e.timeScale(), 0.0) << "a negative scale is refused";
  // Just the change to 0 is recorded; the refused negative scale leaves no event.
  auto changes = e.events().ofKind("timescale");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].value, 0.0);
}

TEST(Time, PhysicsKeepsUpWithScaledTimeAtAnyTimeScale) {
  struct Case {
    double scale, frame;
    int frames;
    int steps;
  };
  // Expected steps are scale x frame x frames / 0.02 s. For {10.0, 1.0 / 3.0, 3, 500} that is 10 s
  // of scaled time, with some 166 steps in a single frame, so the default step limit has to leave
  // room for that.
  const Case cases[] = {
      {1.0, 1.0 / 3.0, 1, 16},  // 0.333 s: 16 steps, the rest carried
      {3.0, 1.0 / 3.0, 1, 50},  // one long frame at scale 3 is 1 s of scaled time
      {3.0, 1.0 / 60.0, 60, 150}, {10.0, 1.0 / 3.0, 3, 500}, {0.5, 1.0 / 60.0, 120, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale << ", frame " << c.frame);
    Engine e;
    auto* r = e.createObject("R")->addComponent<Recorder>();
    e.setTimeScale(c.scale);
    Log::Capture cap;
    e.run(c.frames, c.frame);
    EXPECT_NEAR(r->physicsSteps, c.steps, 1);
    // An empty log shows that no steps were dropped, which the tolerance of 1 above could hide.
    EXPECT_TRUE(cap.lines().empty());
  }
}

TEST(Time, PhysicsStepsPerFrameAreBoundedAndTheDropIsSaidOnce) {
  EngineConfig config;
  config.maxPhysicsStepsPerFrame = 20;
  Engine e(config);
  auto* r = e.createObject("R")->addComponent<Recorder>();
  e.setTimeScale(3.0);
  Log::Capture cap;
  // Each frame is 1 s of scaled time and wants 50 steps; 20 run and 30 are dropped. Three such
  // frames give 60 steps but a single log line, from the first drop.
  e.run(3, 1.0 / 3.0);
  EXPECT_EQ(r->physicsSteps, 60) << "20 per frame, the backlog dropped";
  EXPECT_NEAR(e.time(), 3.0, 1e-9) << "scaled time itself is not held back";
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_TRUE(cap.contains("physics fell behind"));
  EXPECT_TRUE(cap.contains("30 steps")) << "it says what it dropped";
  EXPECT_LE(e.physicsInterpolation(), 1.0);
  e.setTimeScale(1.0);
  const int before = r->physicsSteps;
  // Frames of 0.02 s at scale 1 need one step apiece. Exactly 50 more shows that no part of the
  // old backlog is caught up later.
  e.run(50, 0.02);
  EXPECT_EQ(r->physicsSteps, before + 50) << "back in step once the load is gone";
}

TEST(Random, RangesAreBoundedAndSeedsRepeat) {
  Random a(7), b(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = a.range(0, 3);
    ASSERT_EQ(v, b.range(0, 3));
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3) << "integer upper bound is exclusive";
    seen.insert(v);
    // Both generators must make the same draws in the same order. The result from b is thrown
    // away, but without that draw its next integer would no longer match a's.
    float f = a.range(70.0f, 120.0f);
    (void)b.range(70.0f, 120.0f);
    ASSERT_GE(f, 70.0f);
    ASSERT_LE(f, 120.0f);
  }
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(a.range(5, 5), 5) << "an empty range gives its lower end";
  // The upper end is exclusive, so -3 is the one possible result; it also checks a range wholly
  // below zero.
  EXPECT_EQ(a.range(-3, -2), -3);
}

TEST(Noise, PerlinStaysInUnitRangeAndIsSmooth) {
  // Start at the wrong ends so that the first sample replaces both.
  float lo = 1, hi = 0;
  for (int i = 0; i < 200; ++i) {
    for (int j = 0; j < 200; ++j) {
      // The step sizes keep the samples off a regular pattern within the lattice cells, and x runs
      // from -17 to about 17.4, so negative coordinates are covered too.
      float x = i * 0.173f - 17.0f, y = j * 0.219f + 3.0f;
      float v = perlinNoise(x, y);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      ASSERT_LT(std::fabs(perlinNoise(x + 0.001f, y) - v), 0.01f);
    }
  }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LE(hi, 1.0f);
  // A constant 0.5 would pass the range and smoothness checks; these two demand real variation.
  EXPECT_LT(lo, 0.3f);
  EXPECT_GT(hi, 0.7f);
  // At a lattice point the offset to that corner is zero, so its gradient adds nothing and the
  // noise sits at the middle of its range.
  EXPECT_FLOAT_EQ(perlinNoise(3.0f, 4.0f), 0.5f);
}

TEST(Noise, PerlinIsContinuousAcrossLatticeLines) {
  // Negative lines and zero matter because the cell must be found by rounding down: a plain cast
  // to int turns -0.001 into 0 instead of -1 and would leave a jump at the line.
  for (float at : {-3.0f, -1.0f, 0.0f, 1.0f, 2.0f, 7.0f}) {
    for (float along = -2.0f; along < 2.0f; along += 0.37f) {
      SCOPED_TRACE(::testing::Message() << "line " << at << ", at " << along);
      const float d = 1e-3f;
      EXPECT_NEAR(perlinNoise(at - d, along), perlinNoise(at + d, along), 0.01f);
      EXPECT_NEAR(perlinNoise(along, at - d), perlinNoise(along, at + d), 0.01f);
    }
  }
}

TEST(EventRecord, EntriesCarryScaledAndRealTime) {
  Engine e;
  e.setTimeScale(0.5);
  // 8 x 0.125 s is 1 s of real time and 0.5 s at half scale. These values are exact in binary, so
  // the times can be compared without a tolerance.
  e.run(8, 0.125);
  e.record("popup.open", "Pause");
  const auto opened = e.events().ofKind("popup.open");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_DOUBLE_EQ(opened[0].time, 0.5) << "scaled";
  EXPECT_DOUBLE_EQ(opened[0].realTime, 1.0);
  EXPECT_EQ(opened[0].frame, 8u);
}

TEST(EventRecord, IsBoundedOrderedAndDrains) {
  EventRecord rec(3);
  // Five entries go into room for three: "0" and "1" are pushed out and counted as dropped, while
  // "2", "3" and "4" remain.
  for (int i = 0; i < 5; ++i) rec.add(Event{0, 0, 0, "k", std::to_string(i), "", 0});
  EXPECT_EQ(rec.size(), 3u);
  EXPECT_EQ(rec.dropped(), 2u);
  auto all = rec.drain();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all.front().subject, "2") << "the oldest entries go first";
  EXPECT_EQ(rec.size(), 0u);
}

TEST(Services, UrlsLogLinesAndQuitAreRecordedWithFrameAndTime) {
  Engine e;
  std::string opened;
  e.services().setUrlOpener([&](const std::string& u) { opened = u; });
  e.run(3, kFrame);
  e.services().openURL("https://example.org/privacy");
  e.services().openURL("");
  {
    Log::Capture cap;
    Log::debug("Mission Complete");
    Log::setDebugEnabled(false);
    Log::debug("Game Over");
    Log::warning("still shown");
    // The switch is set without naming an engine, so it is turned back on here to keep later tests
    // from losing their debug lines.
    Log::setDebugEnabled(true);
    EXPECT_TRUE(cap.contains("Mission Complete"));
    EXPECT_FALSE(cap.contains("Game Over")) << "debug lines obey the switch";
    EXPECT_TRUE(cap.contains("still shown"));
  }
  e.services().quit();
  EXPECT_EQ(opened, "https://example.org/privacy");
  auto urls = e.events().ofKind("url.open");
  ASSERT_EQ(urls.size(), 1u) << "an empty URL is ignored";
  EXPECT_EQ(urls[0].frame, 3u);
  EXPECT_NEAR(urls[0].realTime, 3 * kFrame, 1e-9);
  // The two lines that were shown. The suppressed debug line leaves no event either.
  EXPECT_EQ(e.events().count("log"), 2u);
  EXPECT_TRUE(e.services().quitRequested());
}

TEST(Services, ScreenNeverSleepsIsOffUntilAskedAndRecorded) {
  Engine e;
  EXPECT_FALSE(e.services().screenNeverSleeps());
  e.services().setScreenNeverSleeps(true);
  EXPECT_TRUE(e.services().screenNeverSleeps());
  auto asked = e.events().ofKind("screen.neverSleep");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].value, 1.0);
}

namespace {
// A script that keeps a single copy of itself through a static slot. The first onCreate claims the
// slot and marks it as created; a later copy sees that mark and asks for its own destruction.
class Manager : public Script {
 public:
  static Manager* Instance() { return slot.instance(); }
  static inline SingletonSlot<Manager> slot;
  static inline ProcessStatic<int> starts{0};
  bool doomedCopy = false;

 protected:
  void onCreate() override {
    // Counted before the check, so doomed copies are included: two objects give 2.
    ++*starts;
    if (slot.created()) {
      doomedCopy = true;
      engine().destroy(&object());
      // Leaving here keeps a doomed copy from registering or being kept across scene loads.
      return;
    }
    slot.registerIfEmpty(this);
    engine().keepAcrossLoads(&object());
    slot.setCreated();
  }
};
}  // namespace

TEST(Singleton, FirstCopyRegistersLaterCopiesDestroyThemselves) {
  {
    // The inner scope ends this engine before the next one is made, so the second part starts with
    // fresh statics.
    Engine e;
    EXPECT_EQ(Manager::Instance(), nullptr) << "never creates one";
    auto* first = e.createObject("M1")->addComponent<Manager>();
    auto* second = e.createObject("M2")->addComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), first);
    EXPECT_TRUE(second->doomedCopy);
    // The second copy's object goes during this step, not inside destroy(), which is why
    // doomedCopy could still be read above.
    e.step(kFrame);
    EXPECT_EQ(e.findObjectsOfType<Manager>().size(), 1u);
    EXPECT_EQ(*Manager::starts, 2);
  }
  // A new engine is a new process: the static flag and counter start over.
  Engine e;
  EXPECT_EQ(Manager::Instance(), nullptr);
  auto* again = e.createObject("M")->addComponent<Manager>();
  EXPECT_FALSE(again->doomedCopy);
  EXPECT_EQ(*Manager::starts, 1);
}

TEST(Singleton, LookupFallsBackToASearchOfLoadedObjects) {
  Engine e;
  Object* o = e.createObject("M", nullptr, false);
  o->addComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), nullptr) << "inactive objects are not found";
  o->setActive(true);  // registers itself in onCreate
  // Empties the slot that onCreate has just filled. Otherwise the registered pointer would answer
  // and the search would not be tried.
  Manager::slot.set(nullptr);
  EXPECT_EQ(Manager::Instance(), o->getComponent<Manager>()) << "found by search and cached";
  EXPECT_EQ(Manager::slot.registered(), o->getComponent<Manager>());
}

TEST(Maths, EulerRoundTripsAndLookRotation) {
  struct Case {
    Vec3 euler;
  };
  // Angles are compared as given, so euler() must return 350 and not -10. The pitches stay away
  // from 90 degrees, where yaw and roll cannot be told apart.
  const Case cases[] = {{{10, 0, 0}}, {{0, 90, 0}}, {{30, 200, 0}}, {{350, 45, 10}}};
  for (const Case& c : cases) {
    Vec3 back = Quat::fromEuler(c.euler).euler();
    EXPECT_NEAR(back.x, c.euler.x, 1e-3);
    EXPECT_NEAR(back.y, c.euler.y, 1e-3);
    EXPECT_NEAR(back.z, c.euler.z, 1e-3);
  }
  Vec3 f = Quat::fromEuler(0, 90, 0) * Vec3::forward();
  EXPECT_NEAR(f.x, 1, 1e-6) << "yaw 90 turns forward to the right";
  Vec3 down = Quat::fromEuler(90, 0, 0) * Vec3::forward();
  EXPECT_NEAR(down.y, -1, 1e-6) << "positive pitch looks down";
  // The direction is not of unit length; the rotated forward still is, with sqrt(0.5), about
  // 0.707, on both axes.
  Quat q = Quat::lookRotation({1, 0, 1});
  Vec3 fw = q * Vec3::forward();
  EXPECT_NEAR(fw.x, std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(fw.z, std::sqrt(0.5f), 1e-5);
}
