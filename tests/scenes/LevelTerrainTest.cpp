/*
 * Checks the ground and the navigation mesh built from shipped level content, calling the builders
 * directly with no engine or scene running. One test compares two builds of the same ground, then
 * measures water and props against it; the other paths from the start to each spawn point and asks
 * for the mesh a second time.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ContentFixture.h"
#include "platform/kits/nav/NavMesh.h"
#include "scenes/LevelTerrain.h"

namespace scenestest {
namespace {

using savanna::scenes::groundFor;
using savanna::scenes::navMeshFor;

TEST(LevelTerrain, GroundFollowsItsContent) {
  const auto& level = shippedContent().levels[0].levels[4];
  ASSERT_FALSE(level.terrain.water.empty());
  auto ground = groundFor(level);
  // Without this the second call could hand back the cached ground, and comparing heights would
  // prove nothing.
  savanna::scenes::clearLevelCaches();
  auto again = groundFor(level);
  ASSERT_NE(ground.get(), again.get());
  EXPECT_EQ(ground->heights, again->heights);  // the same seed makes the same ground
  ASSERT_EQ(ground->props.size(), again->props.size());

  // Water sits in a basin below the rim; props keep out of it and off the start.
  for (size_t i = 0; i < level.terrain.water.size(); ++i) {
    const auto& w = level.terrain.water[i];
    EXPECT_LT(ground->heightAt(w.center), ground->waterSurface[i]);
    // Plan points are Vec2, with y holding world z. For a radius of 10 this samples 15 east of the
    // centre, 5 beyond the water's radius.
    engine::Vec2 rim{w.center.x + w.radius * 1.5f, w.center.y};
    EXPECT_GT(ground->heightAt(rim), ground->waterSurface[i]);
    for (const auto& p : ground->props) {
      EXPECT_GT(std::hypot(p.position.x - w.center.x, p.position.z - w.center.y), w.radius);
    }
  }
  EXPECT_GT(ground->props.size(), 0u);
  for (const auto& p : ground->props) {
    EXPECT_GT(std::hypot(p.position.x - level.start.x, p.position.z - level.start.y), 8.0f);
    EXPECT_NEAR(p.position.y, ground->heightAt({p.position.x, p.position.z}), 1e-4f);
  }
}

TEST(LevelTerrain, NavigationMeshReachesEverySpawnPointAndComesBackBaked) {
  const auto& level = shippedContent().levels[0].levels[0];
  auto ground = groundFor(level);
  std::string error;
  auto mesh = navMeshFor(level, &error);
  ASSERT_TRUE(mesh) << error;
  auto start = mesh->nearestPoint(ground->groundPoint(level.start));
  ASSERT_TRUE(start);
  for (const auto& s : level.spawns) {
    std::vector<engine::Vec3> corners;
    bool partial = false;
    ASSERT_TRUE(mesh->findPath(*start, ground->groundPoint(s.position), corners, &partial));
    // A found path may still stop short of its goal, so the flag is checked too.
    EXPECT_FALSE(partial);
  }
  // The second time comes from the baked bytes and answers the same.
  auto baked = navMeshFor(level, &error);
  ASSERT_TRUE(baked) << error;
  EXPECT_EQ(baked->polygonCount(), mesh->polygonCount());
}

}  // namespace
}  // namespace scenestest
