// A level's ground, made from its content: a height grid from seeded noise
// (sunk into basins at water areas, raised into outcrops at rock areas), the
// props scattered over it from the same seed (trees, boulders, bushes), and
// the navigation mesh built from the same geometry.
//
// Both are made once per distinct ground and kept, keyed by the level's
// terrain hash: the grid and props in memory, the navigation mesh as baked
// bytes in memory and, when a cache folder is set, on disk, so a level load
// after the first (or after a previous run) only reads the baked mesh.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/kits/nav/NavMesh.h"
#include "scenes/Content.h"

namespace savanna::scenes {

enum class PropKind { Tree, Boulder, Bush };

struct PropInstance {
  PropKind kind = PropKind::Tree;
  engine::Vec3 position;  // base, on the ground
  float yaw = 0.0f;       // degrees
  float scale = 1.0f;     // 0.7..1.3
  float radius = 0.5f;    // of its collider (the trunk, for a tree)
  float height = 1.0f;
};

struct LevelGround {
  int columns = 0;
  int rows = 0;
  float spacing = 1.0f;
  engine::Vec3 origin;         // world position of sample (0, 0)
  std::vector<float> heights;  // columns × rows, row by row
  std::vector<PropInstance> props;
  std::vector<content::WaterArea> water;
  std::vector<float> waterSurface;  // the surface height of each water area

  // The ground height under (x, z), bilinear between samples; clamped at the edges.
  [[nodiscard]] float heightAt(engine::Vec2 xz) const;
  // A point on the ground at (x, z).
  [[nodiscard]] engine::Vec3 groundPoint(engine::Vec2 xz) const {
    return {xz.x, heightAt(xz), xz.y};
  }
  // The geometry the navigation mesh is built from.
  [[nodiscard]] engine::NavGeometry navGeometry() const;
};

// The ground of `level` (made on first use, then shared).
[[nodiscard]] std::shared_ptr<const LevelGround> groundFor(const content::Level& level);

// How level navigation meshes are built.
[[nodiscard]] engine::NavBuildSettings levelNavSettings();

// The navigation mesh of `level`: read from the baked bytes when they are
// cached, otherwise built, baked and cached. Null (with a reason) only when the
// build fails.
[[nodiscard]] std::unique_ptr<engine::NavMesh> navMeshFor(const content::Level& level,
                                                          std::string* error = nullptr);

// Where baked meshes are kept on disk ("" keeps them in memory only).
void setNavCacheDirectory(std::filesystem::path dir);
// Forgets every cached ground and mesh kept in memory (benchmarks, tests).
void clearLevelCaches();

}  // namespace savanna::scenes
