#include "platform/kits/Stats.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"

using namespace engine;

TEST(Stats, ValuesByIdAndMissingIds) {
  Engine e;
  auto* stats = e.createObject("Player")->addComponent<Stats>();
  stats->add(Stats::kHealth, 100, 100);
  stats->add(7, 3, 10);
  EXPECT_TRUE(stats->setValue(Stats::kHealth, -12.5f));  // stored as given, below 0 too
  EXPECT_FLOAT_EQ(stats->value(Stats::kHealth), -12.5f);
  EXPECT_FLOAT_EQ(stats->value(7), 3);
  // An unknown id changes nothing and creates nothing.
  EXPECT_FALSE(stats->setValue(2, 5));
  EXPECT_FALSE(stats->modify(2, 5));
  EXPECT_FALSE(stats->has(2));
  EXPECT_FLOAT_EQ(stats->value(2), 0);
  // Adding an existing id resets it rather than doubling it.
  stats->add(7, 9, 10);
  EXPECT_EQ(stats->all().size(), 2u);
  EXPECT_FLOAT_EQ(stats->value(7), 9);
  // Growth stops at the maximum.
  EXPECT_TRUE(stats->modify(7, 5));
  EXPECT_FLOAT_EQ(stats->value(7), 10);
}

TEST(Stats, RegenerationWaitsItsDelayAndStopsAtTheMaximum) {
  Engine e;
  auto* stats = e.createObject("Player")->addComponent<Stats>();
  stats->add(Stats::kHealth, 100, 100, /*regenRate=*/10, /*regenDelay=*/1);
  e.step(0.02);
  stats->modify(Stats::kHealth, -30);
  e.run(40, 0.02);  // 0.8 s: still inside the delay
  EXPECT_FLOAT_EQ(stats->value(Stats::kHealth), 70);
  e.run(60, 0.02);  // 2 s after the drop: 1 s of regeneration
  EXPECT_NEAR(stats->value(Stats::kHealth), 80, 0.5);
  e.run(300, 0.02);
  EXPECT_FLOAT_EQ(stats->value(Stats::kHealth), 100);
  // Frozen time regenerates nothing.
  stats->setValue(Stats::kHealth, 50);
  e.setTimeScale(0);
  e.run(200, 0.02);
  EXPECT_FLOAT_EQ(stats->value(Stats::kHealth), 50);
}
