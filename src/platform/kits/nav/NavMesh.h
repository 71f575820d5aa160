// The navigation mesh of a level: the walkable surface of its terrain and
// props, built once at level load (or baked and loaded), and the queries the
// creatures ask of it (paths, the nearest point on the mesh, random reachable
// points, straight walks along the surface, the surface height).
//
// A build voxelises the geometry tile by tile (tiles of `tileSize` cells, built
// on several threads when asked) and keeps every surface a standing agent of
// the settings' size can use: slopes up to `agentMaxSlope`, steps up to
// `agentMaxClimb`, headroom of `agentHeight`, kept `agentRadius` away from
// walls, props and unwalkable areas. Props (boxes and cylinders) block the
// ground under them and are never walkable on top; the extra triangle soup is
// walkable where it is flat enough (bridges, ramps, ledges).
//
// Queries are deterministic: the same mesh and the same questions (and, for the
// random ones, the same seed) give the same answers. A mesh answers one query
// at a time (it keeps one search state): it is not safe to query from several
// threads at once.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

class Engine;
class HeightfieldCollider;
class Random;

// A terrain grid. Sample (column c, row r) sits at world
// origin + (c × spacingX, heights[r × columns + c], r × spacingZ), the layout
// HeightfieldCollider uses.
struct NavTerrain {
  int columns = 0;
  int rows = 0;
  float spacingX = 1.0f;
  float spacingZ = 1.0f;
  Vec3 origin{};               // world position of sample (0, 0), its height added to every sample
  std::vector<float> heights;  // columns × rows, row by row

  // A grid centred on the world origin in x and z.
  [[nodiscard]] static NavTerrain centred(int columns, int rows, float spacing,
                                          std::vector<float> heights);
  // The grid of a heightfield collider, placed where its object stands (the
  // object's world position is sample (0, 0); rotation and scale are ignored).
  [[nodiscard]] static NavTerrain fromCollider(const HeightfieldCollider& collider);
  [[nodiscard]] bool empty() const { return columns < 2 || rows < 2; }
};

// A box prop (a hut, a crate, a fallen trunk): its centre, half-extents and
// turn around the vertical axis in degrees.
struct NavBox {
  Vec3 center{};
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};
  float yawDegrees = 0.0f;
};

// An upright cylinder prop (a tree trunk, a rock): its base centre, radius and height.
struct NavCylinder {
  Vec3 base{};
  float radius = 0.5f;
  float height = 2.0f;
};

// Ground nothing may walk on (water, rock), whatever its slope: everything
// within the circle, or inside the polygon, between minY and maxY.
struct NavBlockedCircle {
  Vec2 centerXZ{};
  float radius = 1.0f;
  float minY = -std::numeric_limits<float>::infinity();
  float maxY = std::numeric_limits<float>::infinity();
};
struct NavBlockedPolygon {
  std::vector<Vec2> pointsXZ;  // a convex polygon, either winding
  float minY = -std::numeric_limits<float>::infinity();
  float maxY = std::numeric_limits<float>::infinity();
};

// Everything a build reads.
struct NavGeometry {
  // What a scene offers: the first heightfield collider as the terrain, and
  // every other static collider (no Rigidbody, not a trigger, enabled, on an
  // active object whose layer is in `layerMask`) as a prop: upright boxes as
  // boxes, spheres and upright capsules as cylinders, triangle meshes as
  // surfaces, anything tilted as its bounding box. Objects that carry a
  // NavMeshAgent (and everything below them) are left out: they move.
  [[nodiscard]] static NavGeometry fromScene(const Engine& engine, uint32_t layerMask = ~0u);

  NavTerrain terrain;
  std::vector<NavBox> boxes;
  std::vector<NavCylinder> cylinders;
  // Extra walkable surfaces: vertices and triangles (three indices each).
  std::vector<Vec3> vertices;
  std::vector<uint32_t> triangles;
  std::vector<NavBlockedCircle> blockedCircles;
  std::vector<NavBlockedPolygon> blockedPolygons;
};

// How finely to build and for what size of agent. The defaults suit animals
// from a gazelle to a buffalo on a terrain sampled 1 m apart.
struct NavBuildSettings {
  float cellSize = 0.4f;              // horizontal voxel size (m)
  float cellHeight = 0.2f;            // vertical voxel size (m)
  float agentRadius = 0.4f;           // the mesh keeps this far from walls and props (m)
  float agentHeight = 1.6f;           // headroom needed (m)
  float agentMaxClimb = 0.6f;         // highest step walked up (m)
  float agentMaxSlope = 45.0f;        // steepest walkable slope (degrees)
  int tileSize = 96;                  // cells per tile side
  float minRegionArea = 8.0f;         // islands smaller than this (m²) are dropped
  float detailSampleDistance = 4.0f;  // surface sampling for heights (m; 0: none)
  float detailSampleMaxError = 0.2f;  // height error kept by the detail mesh (m)
  // Worker threads for the tile builds: 0 picks up to 4 from the hardware, 1
  // builds on the calling thread. The result is the same either way.
  int threads = 0;
};

// The outcome of a straight walk along the mesh surface.
struct NavRayHit {
  bool blocked = false;   // a mesh edge (a wall, a prop, water) was met before the end
  float fraction = 1.0f;  // how far along from → to the walk got (1 when not blocked)
  Vec3 position{};        // where the walk stopped, on the surface
  Vec3 normal{};          // the edge's outward normal in the ground plane, when blocked
};

class NavMesh {
 public:
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Builds the mesh. Returns nullptr and a reason in `error` (when given) if
  // the settings are out of range or nothing walkable was found.
  [[nodiscard]] static std::unique_ptr<NavMesh> build(const NavGeometry& geometry,
                                                      const NavBuildSettings& settings = {},
                                                      std::string* error = nullptr);

  // The mesh as bytes, to bake into a level; deserialize() reads them back.
  [[nodiscard]] std::vector<uint8_t> serialize() const;
  // Reads a baked mesh. Data that is not a mesh of this version, or is cut
  // short or damaged, gives nullptr and a reason in `error`; it never crashes.
  [[nodiscard]] static std::unique_ptr<NavMesh> deserialize(std::span<const uint8_t> bytes,
                                                            std::string* error = nullptr);

  // ---- Queries ----------------------------------------------------------------------
  // Extents searched around a point to find the mesh under or near it, by default.
  static constexpr Vec3 kDefaultSearchExtents{2.0f, 4.0f, 2.0f};

  // The path from `from` to `to` (both snapped onto the mesh first) as its
  // corners, start and end included, into `corners`. Returns false with no
  // corners when either end has no mesh near it or the two are not connected
  // at all; when the end cannot be reached the path leads to the reachable
  // point closest to it, returns true and sets `*partial`.
  bool findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners, bool* partial = nullptr) const;
  // The point of the mesh nearest to `p` within `searchExtents` (half-sizes of
  // a box around p), or nothing.
  [[nodiscard]] std::optional<Vec3> nearestPoint(Vec3 p,
                                                 Vec3 searchExtents = kDefaultSearchExtents) const;
  // A random point reachable from `center` (snapped onto the mesh) along the
  // mesh, within `radius` of it in the ground plane (the snapped centre itself
  // when no other point turns up), or nothing when there is no mesh near the
  // centre. Uses only `rng`, so a seed replays it.
  [[nodiscard]] std::optional<Vec3> randomPointAround(Vec3 center, float radius, Random& rng) const;
  // Walks straight from `from` (snapped onto the mesh) toward `to` in the
  // ground plane along the surface. Nothing when `from` has no mesh near it.
  [[nodiscard]] std::optional<NavRayHit> raycast(Vec3 from, Vec3 to) const;
  // The height of the mesh surface under or nearest to `p`'s x, z (searching
  // `searchExtents` around p), or nothing.
  [[nodiscard]] std::optional<float> heightAt(Vec3 p,
                                              Vec3 searchExtents = kDefaultSearchExtents) const;
  // True when `p` is on the mesh: a mesh point within `horizontalTolerance` in
  // the ground plane and `verticalTolerance` above or below it.
  [[nodiscard]] bool isOnMesh(Vec3 p, float horizontalTolerance = 0.05f,
                              float verticalTolerance = 0.5f) const;

  // ---- Facts ---------------------------------------------------------------------------
  [[nodiscard]] const NavBuildSettings& settings() const;
  [[nodiscard]] Vec3 boundsMin() const;
  [[nodiscard]] Vec3 boundsMax() const;
  [[nodiscard]] int tileCount() const;
  [[nodiscard]] int polygonCount() const;

  // The library objects, for the navigation kit's own sources only.
  struct Impl;
  [[nodiscard]] Impl& impl() const { return *impl_; }

 private:
  NavMesh();
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
