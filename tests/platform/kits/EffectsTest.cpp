/*
 * Checks the list of shot, hit and burst events that readers poll, and the list of thrown objects
 * still in flight. A reader owns a cursor that since() advances past what it returns, so readers
 * do not take events from one another. A thrown object leaves the flight list when it bursts, is
 * deactivated or is destroyed.
 */
#include "platform/kits/Effects.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

using namespace engine;

namespace {

TEST(Effects, EachReaderSeesEveryEventOnceInOrder) {
  Engine e;
  Effects& fx = Effects::of(e);
  fx.shot({0, 1, 0}, {0, 1, 10});
  fx.hit({0, 1, 10}, {0, 0, -1});
  uint64_t a = 0, b = 0;
  auto first = fx.since(a);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].kind, EffectKind::Shot);
  EXPECT_FLOAT_EQ(first[0].toward.z, 10.0f);
  EXPECT_EQ(first[1].kind, EffectKind::Hit);
  EXPECT_TRUE(fx.since(a).empty());
  fx.hit({1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(fx.since(a).size(), 1u);
  EXPECT_EQ(fx.since(b).size(), 3u);  // a second reader has its own cursor
}

TEST(Effects, KeepsABoundedCountAndForgetsTheSceneOnUnload) {
  Engine e;
  Effects& fx = Effects::of(e);
  // Each event carries its index as x, so after 40 too many the first one kept must read 40.
  for (size_t i = 0; i < Effects::kCapacity + 40; ++i) fx.hit({static_cast<float>(i), 0, 0}, {});
  uint64_t cursor = 0;
  auto all = fx.since(cursor);
  ASSERT_EQ(all.size(), Effects::kCapacity);
  EXPECT_FLOAT_EQ(all.front().at.x, 40.0f);  // the oldest went first
  fx.sceneUnloaded(e);
  EXPECT_TRUE(fx.since(cursor).empty());
}

TEST(Effects, AThrownProjectileFliesUntilItBurstsOrGoes) {
  Engine e;
  Effects& fx = Effects::of(e);
  Object* g1 = e.createObject("Grenade");
  Object* g2 = e.createObject("Grenade");
  fx.thrown(*g1);
  fx.thrown(*g2);
  fx.thrown(*g2);  // thrown again from a pool: listed once
  EXPECT_EQ(fx.flying().size(), 2u);
  fx.burst(*g1, {1, 0, 1}, 6.0f);
  ASSERT_EQ(fx.flying().size(), 1u);
  EXPECT_EQ(fx.flying().front(), g2);
  g2->setActive(false);  // released to its pool
  EXPECT_TRUE(fx.flying().empty());
  g2->setActive(true);
  // The object is active again at this point, so the step below tests removal through destruction.
  e.destroy(g2);
  e.step(0.02);
  EXPECT_TRUE(fx.flying().empty());
  uint64_t cursor = 0;
  auto events = fx.since(cursor);
  ASSERT_EQ(events.back().kind, EffectKind::Burst);
  EXPECT_FLOAT_EQ(events.back().strength, 6.0f);
}

}  // namespace
