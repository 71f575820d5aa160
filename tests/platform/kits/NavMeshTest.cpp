/*
 * Builds small levels in memory and checks what NavMesh answers about them: paths, nearest and
 * random points, raycasts, refused input, saved bytes and geometry read from scene colliders. The
 * tests share no state. Apart from the bad-input test, each gets its mesh from buildOrFail, which
 * records a failed build but still returns the null pointer, so the assertion on the mesh has to
 * come before its first use. Expected heights on the wall level come from ground(), the same
 * formula its terrain is sampled from. The damage tests serialize a good mesh and alter a copy, so
 * one case never affects the next.
 */
#include "platform/kits/nav/NavMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "NavTestLevels.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/kits/nav/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using namespace engine;
using namespace navtest;

namespace {

// Adds up the legs between neighbouring corners. Starting at 1 gives 0 for an empty or one-corner
// path and keeps i - 1 from wrapping.
float pathLength(const std::vector<Vec3>& corners) {
  float len = 0.0f;
  for (size_t i = 1; i < corners.size(); ++i) len += distance(corners[i - 1], corners[i]);
  return len;
}

// True when the segment a→b crosses the wall's footprint (|x| < 12, |z| < 0.5).
bool crossesWall(Vec3 a, Vec3 b) {
  // Tests 101 evenly spaced points rather than solving the intersection. A 20 m leg is sampled
  // every 0.2 m, so one going straight through the 1 m thick wall cannot slip between samples. The
  // comparisons are strict: touching the footprint's edge is not a crossing.
  for (int i = 0; i <= 100; ++i) {
    const float t = static_cast<float>(i) / 100.0f;
    const float x = a.x + (b.x - a.x) * t, z = a.z + (b.z - a.z) * t;
    if (std::fabs(x) < 12.0f && std::fabs(z) < 0.5f) return true;
  }
  return false;
}

}  // namespace

TEST(NavMesh, PathGoesRoundTheWallAndKeepsOffIt) {
  auto mesh = buildOrFail(wallLevel());
  ASSERT_TRUE(mesh);
  std::vector<Vec3> corners;
  // Starts as true so that the check below passes only if findPath itself writes false.
  bool partial = true;
  ASSERT_TRUE(mesh->findPath({0, 0, -10}, {0, 0, 10}, corners, &partial));
  EXPECT_FALSE(partial);
  ASSERT_GE(corners.size(), 3u);  // it has to turn at an end of the wall
  EXPECT_NEAR(corners.front().x, 0.0f, 0.05f);
  EXPECT_NEAR(corners.front().z, -10.0f, 0.05f);
  EXPECT_NEAR(corners.back().x, 0.0f, 0.05f);
  EXPECT_NEAR(corners.back().z, 10.0f, 0.05f);
  for (size_t i = 1; i < corners.size(); ++i) {
    EXPECT_FALSE(crossesWall(corners[i - 1], corners[i])) << "leg " << i;
  }
  // Round an end: at least twice the hypotenuse to (12, 0), at most a bit more.
  const float round = 2.0f * std::sqrt(12.0f * 12.0f + 10.0f * 10.0f);
  // The two straight legs come to 2 × √244, about 31.24 m. The path must be longer, since it keeps
  // off the wall's end, but stay under about 35.24 m, which rules out a needless detour.
  EXPECT_GT(pathLength(corners), round);
  EXPECT_LT(pathLength(corners), round + 4.0f);
  // Corners sit on the ground (within the surface detail's error).
  for (Vec3 c : corners) EXPECT_NEAR(c.y, ground(c.x, c.z), 0.25f);
}

TEST(NavMesh, NearestPointSnapsOntoTheSurfaceOrFindsNothing) {
  auto mesh = buildOrFail(wallLevel());
  ASSERT_TRUE(mesh);
  struct Case {
    Vec3 query;
    Vec3 extents;
    bool found;
    float x, z;  // expected position when found
  };
  const Case cases[] = {
      {{5, 3, 5}, {2, 4, 2}, true, 5, 5},      // above open ground: straight down
      {{5, -2, 5}, {2, 4, 2}, true, 5, 5},     // below it: straight up
      {{0, 1, 0}, {2, 4, 2}, true, 0, -0.9f},  // inside the wall: pushed off its side
      {{60, 0, 0}, {2, 4, 2}, false, 0, 0},    // far off the level
      {{5, 30, 5}, {2, 4, 2}, false, 0, 0},    // far above it
  };
  for (const Case& c : cases) {
    auto p = mesh->nearestPoint(c.query, c.extents);
    // An assertion, not an expectation: a mismatch leaves the test here, so the optional is read
    // below only when it holds a point.
    ASSERT_EQ(p.has_value(), c.found) << c.query.x << "," << c.query.y << "," << c.query.z;
    if (!c.found) continue;
    EXPECT_NEAR(p->x, c.x, 0.3f);
    // An expected z between -1 and 0 marks the inside-the-wall case. Both sides are equally near
    // from z = 0, so only the distance is checked: half the wall's 1 m thickness plus 0.4 m, less
    // 0.15 m of tolerance, gives at least 0.75 m.
    if (c.z < 0.0f && c.z > -1.0f) {
      // Off the wall by at least the agent radius, on either side.
      EXPECT_GE(std::fabs(p->z), 0.5f + 0.4f - 0.15f);
    } else {
      EXPECT_NEAR(p->z, c.z, 0.3f);
    }
    EXPECT_NEAR(p->y, ground(p->x, p->z), 0.25f);
  }
}

TEST(NavMesh, RandomPointsAreReachableWithinTheRadiusAndReplayFromTheSeed) {
  auto mesh = buildOrFail(wallLevel());
  ASSERT_TRUE(mesh);
  struct Case {
    Vec3 centre;
    float radius;
  };
  const Case cases[] = {
      {{3, 0, -3}, 8.0f},      // the wall within reach: the far side only round it
      {{-6, 0, -8}, 0.75f},    // a circle much smaller than the polygons
      {{0, 0, -0.95f}, 3.0f},  // against the wall
  };
  for (const Case& c : cases) {
    // Each call starts a fresh generator, so the 40 points depend on the seed alone and two draws
    // with seed 7 must match exactly.
    auto draw = [&](uint64_t seed) {
      Random rng(seed);
      std::vector<Vec3> points;
      for (int i = 0; i < 40; ++i) {
        auto p = mesh->randomPointAround(c.centre, c.radius, rng);
        EXPECT_TRUE(p);
        // EXPECT_TRUE carries on after a failure, so the empty result still has to be skipped
        // here.
        if (p) points.push_back(*p);
      }
      return points;
    };
    const auto a = draw(7), b = draw(7), other = draw(8);
    EXPECT_EQ(a, b) << c.radius;
    EXPECT_NE(a, other) << c.radius;
    const Vec3 snapped = *mesh->nearestPoint(c.centre);
    std::vector<Vec3> corners;
    int distinct = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      const Vec3 p = a[i];
      // The radius is measured on the ground plane from the snapped centre, because the centre
      // given may lie off the mesh, as the one against the wall does at z = -0.95.
      EXPECT_LE(std::hypot(p.x - snapped.x, p.z - snapped.z), c.radius + 1e-3f) << c.radius;
      EXPECT_TRUE(mesh->isOnMesh(p));
      bool partial = true;
      EXPECT_TRUE(mesh->findPath(c.centre, p, corners, &partial));
      EXPECT_FALSE(partial);
      // Counts a point when it differs from the one before it; the first always counts. Of 40
      // points at least 36 must count, so a few repeats are tolerated but a stuck generator is
      // not.
      distinct += i == 0 || !(p == a[i - 1]);
    }
    EXPECT_GT(distinct, 35) << "points should differ, radius " << c.radius;
  }
}

TEST(NavMesh, PropsAndBlockedGroundAreNotWalkable) {
  NavGeometry g;
  g.terrain = terrain(40, false);
  g.cylinders.push_back({{-8, -0.5f, -8}, 1.0f, 3.0f});                     // a tree
  g.boxes.push_back({{8, 0.5f, 8}, {2, 1, 2}, 30});                         // a low hut, turned
  g.blockedCircles.push_back({{-8, 8}, 3.0f});                              // a pond
  g.blockedPolygons.push_back({{{4, -12}, {12, -12}, {12, -4}, {4, -4}}});  // rock
  auto mesh = buildOrFail(g);
  ASSERT_TRUE(mesh);
  struct Case {
    Vec3 p;
    bool walkable;
  };
  // Two queries sit on top of the props: the tree ends at -0.5 + 3 = 2.5 and the hut at 0.5 + 1 =
  // 1.5. The two points just outside blocked ground show that it is not widened too far: z = 11.6
  // is 3.6 m from the centre of the 3 m pond, and z = -2.8 is 1.2 m from the rock's edge.
  const Case cases[] = {
      {{0, 0, 0}, true},      {{-8, 0, -8}, false},  {{-8, 2.5f, -8}, false},
      {{8, 0, 8}, false},     {{8, 1.5f, 8}, false}, {{-8, 0, 8}, false},
      {{-8, 0, 11.6f}, true}, {{8, 0, -8}, false},   {{8, 0, -2.8f}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mesh->isOnMesh(c.p, 0.05f, 0.6f), c.walkable)
        << c.p.x << "," << c.p.y << "," << c.p.z;
  }
}

TEST(NavMesh, RaycastStopsAtTheWall) {
  auto mesh = buildOrFail(wallLevel());
  ASSERT_TRUE(mesh);
  // A result comes back whether or not the ray is stopped; its blocked field tells the two apart.
  // The wall's near face is at z = -0.5, and 0.4 m of clearance puts the stop near -0.9, with the
  // normal facing back towards the start.
  auto blocked = mesh->raycast({0, 0, -10}, {0, 0, 10});
  ASSERT_TRUE(blocked);
  EXPECT_TRUE(blocked->blocked);
  EXPECT_NEAR(blocked->position.z, -0.9f, 0.3f);
  EXPECT_LT(blocked->normal.z, -0.9f);
  // At x = 15 the ray passes 3 m beyond the wall's end at x = 12, so it must reach its target.
  auto open = mesh->raycast({15, 0, -10}, {15, 0, 10});
  ASSERT_TRUE(open);
  EXPECT_FALSE(open->blocked);
  EXPECT_NEAR(open->position.z, 10.0f, 1e-3f);
  EXPECT_NEAR(open->position.y, ground(15, 10), 0.25f);
}

TEST(NavMesh, BadInputGivesAnError) {
  struct Case {
    const char* what;
    NavGeometry geometry;
    NavBuildSettings settings;
    const char* message;
  };
  NavGeometry ok = wallLevel();
  NavGeometry shortHeights = ok;
  shortHeights.terrain.heights.pop_back();
  NavGeometry badIndex;
  badIndex.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
  badIndex.triangles = {0, 1, 3};
  NavBuildSettings zeroCell;
  zeroCell.cellSize = 0.0f;
  NavBuildSettings steep;
  steep.agentMaxSlope = 90.0f;
  NavGeometry cliff;  // only a wall: nothing to stand on
  cliff.vertices = {{0, 0, 0}, {0, 5, 0}, {0, 0, 5}};
  cliff.triangles = {0, 1, 2};
  const Case cases[] = {
      {"empty", NavGeometry{}, {}, "no terrain"},
      {"short heights", shortHeights, {}, "heights for"},
      {"bad index", badIndex, {}, "index"},
      {"zero cell", ok, zeroCell, "cell"},
      {"steep", ok, steep, "slope"},
      {"nothing walkable", cliff, {}, "walkable"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a message left by an earlier one cannot satisfy the search below.
    std::string error;
    EXPECT_FALSE(NavMesh::build(c.geometry, c.settings, &error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

TEST(NavMesh, SerialisedMeshAnswersLikeTheBuiltOne) {
  NavGeometry g = wallLevel();
  NavBuildSettings s;
  s.tileSize = 32;  // several tiles
  auto built = buildOrFail(g, s);
  ASSERT_TRUE(built);
  EXPECT_GT(built->tileCount(), 4);
  const std::vector<uint8_t> bytes = built->serialize();
  std::string error;
  auto loaded = NavMesh::deserialize(bytes, &error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(loaded->tileCount(), built->tileCount());
  EXPECT_EQ(loaded->polygonCount(), built->polygonCount());
  EXPECT_EQ(loaded->serialize(), bytes);
  EXPECT_EQ(loaded->settings().agentRadius, s.agentRadius);
  std::vector<Vec3> a, b;
  ASSERT_TRUE(built->findPath({0, 0, -10}, {0, 0, 10}, a));
  ASSERT_TRUE(loaded->findPath({0, 0, -10}, {0, 0, 10}, b));
  EXPECT_EQ(a, b);
  // Two generators with one seed, because drawing advances a generator: sharing one would give the
  // second mesh different numbers.
  Random r1(3), r2(3);
  EXPECT_EQ(built->randomPointAround({0, 0, -5}, 10, r1),
            loaded->randomPointAround({0, 0, -5}, 10, r2));
}

TEST(NavMesh, ThreadedBuildGivesTheSameMesh) {
  NavGeometry g = wallLevel();
  g.cylinders.push_back({{-5, -0.5f, 5}, 1.0f, 3.0f});
  NavBuildSettings one, four;
  // Small tiles give the threads several pieces to share. Comparing the serialized bytes covers
  // the order of the tiles as well as their contents, so the result may not depend on which thread
  // finishes first.
  one.tileSize = four.tileSize = 32;
  one.threads = 1;
  four.threads = 4;
  auto a = buildOrFail(g, one);
  auto b = buildOrFail(g, four);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->serialize(), b->serialize());
}

TEST(NavMesh, DamagedDataGivesAClearErrorAndNoMesh) {
  NavBuildSettings s;
  s.tileSize = 32;
  auto built = buildOrFail(wallLevel(), s);
  ASSERT_TRUE(built);
  const std::vector<uint8_t> good = built->serialize();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<uint8_t> flipped = good;
  // XOR with a non-zero value always changes the byte. The length stays the same, so this case
  // gets as far as the checksum, while the shortened and lengthened copies are expected to fail on
  // their size first.
  flipped[flipped.size() / 2] ^= 0x5a;
  std::vector<uint8_t> badMagic = good;
  badMagic[0] = 'X';
  std::vector<uint8_t> badVersion = good;
  badVersion[4] = 99;
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  std::vector<uint8_t> garbage(4096);
  Random rng(1);
  for (uint8_t& b : garbage) b = static_cast<uint8_t>(rng.next());
  const Case cases[] = {
      {"empty", {}, "too short"},
      {"garbage", garbage, "not a navigation mesh"},
      {"bad magic", badMagic, "not a navigation mesh"},
      {"bad version", badVersion, "version 99"},
      {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 10), "too short"},
      {"truncated body", std::vector<uint8_t>(good.begin(), good.end() - 100), "bytes after"},
      {"one byte more", longer, "bytes after"},
      {"flipped byte", flipped, "checksum"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(NavMesh::deserialize(c.bytes, &error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

namespace {

// The baked layout as serialize() writes it: a 24-byte header whose last 8
// bytes are the FNV-1a checksum of the rest; then settings (40 bytes), mesh
// parameters (28), bounds (24), the terrain (8 + 20 + 4 per sample), the tile
// count (4), and per tile its size (4) and bytes.
void resign(std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  // Hashing starts after the header, so storing the result in bytes 16 to 23 does not change what
  // was hashed. Nothing else in the header is updated, so callers must overwrite bytes without
  // changing the length.
  for (size_t i = 24; i < bytes.size(); ++i) {
    h ^= bytes[i];
    h *= 1099511628211ull;
  }
  std::memcpy(bytes.data() + 16, &h, 8);
}

}  // namespace

TEST(NavMesh, ATileThatDisagreesWithItselfIsRefusedEvenWithAGoodChecksum) {
  NavGeometry g = wallLevel();
  auto built = buildOrFail(g);
  ASSERT_TRUE(built);
  const std::vector<uint8_t> good = built->serialize();
  const size_t samples = g.terrain.heights.size();
  // Skips everything up to and including the first tile's size. With 41 × 41 = 1681 samples the
  // terrain heights take 6724 bytes and the tile starts at byte 6876.
  const size_t firstTile = 24 + 40 + 28 + 24 + 8 + 20 + 4 * samples + 4 + 4;
  ASSERT_LT(firstTile + 64, good.size());
  struct Case {
    const char* what;
    size_t offset;  // within the first tile
    int32_t value;
    const char* message;
  };
  const Case cases[] = {
      {"wrong tile magic", 0, 0x12345678, "not a navigation tile"},
      {"more polygons than bytes", 24, 1 << 20, "cut short"},
      {"negative vertex count", 28, -5, "impossible count"},
      {"no surface detail", 36, 0, "surface detail"},
      {"bounds not a number", 80, 0x7fc00000, "not a number"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    // Copies the raw four bytes, so the same int32_t field can patch a count or a float;
    // 0x7fc00000 read as a float is a NaN.
    std::memcpy(bytes.data() + firstTile + c.offset, &c.value, 4);
    resign(bytes);
    std::string error;
    EXPECT_FALSE(NavMesh::deserialize(bytes, &error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

TEST(NavTerrain, FromColliderPlacesTheGridWhereItsObjectStands) {
  Engine e;
  Object* ground = e.createObject("Terrain");
  ground->transform().setPosition({-20, 1, -10});
  auto* field = ground->addComponent<HeightfieldCollider>();
  // 41 × 21 samples, 1 m apart; a step of 0.3 m along x halfway.
  std::vector<float> h(41 * 21);
  for (int r = 0; r < 21; ++r) {
    for (int c = 0; c < 41; ++c) h[static_cast<size_t>(r) * 41 + c] = c >= 20 ? 0.3f : 0.0f;
  }
  ASSERT_TRUE(field->setHeights(41, 21, h));
  // The object's position becomes the grid's origin, height included. 40 steps along x and 20
  // along z then span x from -20 to 20 and z from -10 to 10, and the raised half, from column 20
  // or x = 0 on, lies at 1 + 0.3 = 1.3.
  const NavTerrain t = NavTerrain::fromCollider(*field);
  EXPECT_EQ(t.columns, 41);
  EXPECT_EQ(t.rows, 21);
  EXPECT_EQ(t.origin, (Vec3{-20, 1, -10}));
  NavGeometry g;
  g.terrain = t;
  auto mesh = buildOrFail(g);
  ASSERT_TRUE(mesh);
  EXPECT_NEAR(mesh->boundsMin().x, -20.0f, 1e-4f);
  EXPECT_NEAR(mesh->boundsMax().z, 10.0f, 1e-4f);
  EXPECT_NEAR(*mesh->heightAt({-10, 1, 0}), 1.0f, 1e-3f);
  EXPECT_NEAR(*mesh->heightAt({10, 1, 0}), 1.3f, 1e-3f);
  EXPECT_FALSE(mesh->nearestPoint({30, 1, 0}));
}

TEST(NavGeometry, FromSceneTakesTheTerrainAndTheStaticPropsOnly) {
  Engine e;
  auto place = [&](const char* name, Vec3 at, float yaw = 0.0f, Object* parent = nullptr) {
    Object* o = e.createObject(name, parent);
    o->transform().setPosition(at);
    o->transform().setEulerAngles({0, yaw, 0});
    return o;
  };
  Object* ground = place("Terrain", {-20, 0, -20});
  ASSERT_TRUE(ground->addComponent<HeightfieldCollider>()->setHeights(
      41, 41, std::vector<float>(41 * 41, 0.0f)));
  place("Hut", {5, 1, 5}, 45)->addComponent<BoxCollider>()->setSize({4, 2, 2});
  auto* trunk = place("Tree", {-5, 2, -5})->addComponent<CapsuleCollider>();
  trunk->setRadius(0.5f);
  trunk->setHeight(4.0f);
  place("Pool", {0, 0, 10})->addComponent<SphereCollider>()->setTrigger(true);  // a trigger
  Object* crate = place("Crate", {10, 0.5f, -10});
  crate->addComponent<BoxCollider>();
  crate->addComponent<Rigidbody>();  // it moves
  Object* animal = place("Animal", {-10, 0, 10});
  animal->addComponent<CapsuleCollider>();
  animal->addComponent<NavMeshAgent>();
  // The horns have a collider but no agent of their own, so leaving them out depends on the agent
  // on their parent.
  place("Horns", {-10, 1, 10}, 0, animal)->addComponent<BoxCollider>();
  Object* hidden = place("OnLayer5", {12, 0.5f, 12});
  hidden->setLayer(5);
  hidden->addComponent<BoxCollider>();

  // The mask clears bit 5 only, which drops the box on layer 5. Of the four box colliders just the
  // hut may remain, and of the two capsules just the tree.
  const NavGeometry g = NavGeometry::fromScene(e, ~(1u << 5));
  EXPECT_EQ(g.terrain.columns, 41);
  EXPECT_EQ(g.terrain.origin, (Vec3{-20, 0, -20}));
  ASSERT_EQ(g.boxes.size(), 1u);
  EXPECT_NEAR(g.boxes[0].center.x, 5.0f, 1e-4f);
  EXPECT_NEAR(g.boxes[0].halfExtents.x, 2.0f, 1e-4f);
  EXPECT_NEAR(g.boxes[0].yawDegrees, 45.0f, 1e-3f);
  ASSERT_EQ(g.cylinders.size(), 1u);
  // The capsule's centre is at y = 2 and its height is 4, so the cylinder starts at 2 - 4 / 2 = 0.
  EXPECT_NEAR(g.cylinders[0].base.y, 0.0f, 1e-4f);
  EXPECT_NEAR(g.cylinders[0].radius, 0.5f, 1e-4f);
  EXPECT_NEAR(g.cylinders[0].height, 4.0f, 1e-4f);

  auto mesh = buildOrFail(g);
  ASSERT_TRUE(mesh);
  EXPECT_FALSE(mesh->isOnMesh({5, 0, 5}));  // under the hut
  // Turned 45°, its 4 m length runs along (1, 0, −1); across it is 2 m wide.
  EXPECT_FALSE(mesh->isOnMesh({6.2f, 0, 3.8f}));
  // This point is about 2.12 m from the hut's centre across its length, well clear of the 1 m half
  // width. The pair catches a yaw of the wrong sign: the point before, 1.70 m out along the
  // length, would then lie outside the hut.
  EXPECT_TRUE(mesh->isOnMesh({6.5f, 0, 6.5f}));
  EXPECT_FALSE(mesh->isOnMesh({-5, 0, -5}));  // at the tree
  // Had the animal's own collider been taken as a prop, it would have cut a hole in the mesh under
  // its feet.
  EXPECT_TRUE(mesh->isOnMesh({-10, 0, 10}));  // where the animal stands
  EXPECT_TRUE(mesh->isOnMesh({10, 0, -10}));  // under the crate that moves
}
