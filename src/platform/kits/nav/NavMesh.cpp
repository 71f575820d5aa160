// The navigation mesh over Recast (build) and Detour (queries).
//
// Sections: the mesh's library objects · geometry prepared for the tile builds ·
// one tile's build · checks of settings and geometry · the baked form and its
// checks · NavTerrain · build, serialize, deserialize · queries.
#include "platform/kits/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/core/Hash.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/physics/HeightfieldCollider.h"

namespace engine {

// Areas and flags of the mesh: one walkable area, one "walk" flag.
constexpr unsigned char kWalkArea = RC_WALKABLE_AREA;
// Queries skip a polygon whose flags are 0, since the filter needs at least one included bit;
// buildTile sets this one on walkable polygons.
constexpr unsigned short kWalkFlag = 1;
// Size of the query's node pool. A search that uses it up returns the way to the best node it
// reached, which findPath reports as partial.
constexpr int kQueryNodes = 8192;
// A corridor of more polygons than this is cut here; its last polygon is then not the goal's, so
// findPath treats it as partial too.
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 512;

// Owner of the Detour mesh and query. Both build and deserialize fill it in the same order:
// settings first, because setTerrain reads them, then the terrain, then nav and its tiles, and
// finish last, because it counts the tiles and binds the query to the mesh.
struct NavMesh::Impl {
  NavBuildSettings settings;
  dtNavMesh* nav = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  Vec3 boundsMin{};
  Vec3 boundsMax{};
  int tiles = 0;
  int polygons = 0;
  // The terrain, for exact heights: the voxelised surface sits up to a couple
  // of cells above the real ground, so points found near the terrain are put
  // on it.
  NavTerrain terrain;
  // Largest vertical gap, in metres, across which onGround moves a point to the terrain; set by
  // setTerrain.
  float snapTolerance = 0.0f;

  [[nodiscard]] std::optional<float> terrainHeight(float x, float z) const {
    const NavTerrain& t = terrain;
    if (t.empty()) return std::nullopt;
    // Position in grid units from the first sample: with origin -10 and spacing 2, x = -3 gives fx
    // = 3.5, halfway between columns 3 and 4.
    const float fx = (x - t.origin.x) / t.spacingX, fz = (z - t.origin.z) / t.spacingZ;
    // Written as !(fx >= 0) so that a coordinate that is not a number is turned away as well,
    // before it is cast to an integer.
    if (!(fx >= 0.0f) || !(fz >= 0.0f) || fx > static_cast<float>(t.columns - 1) ||
        fz > static_cast<float>(t.rows - 1))
      return std::nullopt;
    // On the far edge the last cell is used with a fraction of 1 rather than a cell past the end:
    // with 5 columns, fx = 4 gives c = 3 and u = 1.
    const int c = std::min(static_cast<int>(fx), t.columns - 2);
    const int r = std::min(static_cast<int>(fz), t.rows - 2);
    const float u = fx - static_cast<float>(c), v = fz - static_cast<float>(r);
    // Height of a corner of the cell. Example: with corners h(0,0) = 0, h(1,0) = 1, h(0,1) = 4,
    // h(1,1) = 3 and u = 0.25, v = 0.75, v is the larger, so y = 0 + 4 × 0.75 + (3 - 4) × 0.25 =
    // 2.75.
    auto h = [&](int dc, int dr) {
      return t.heights[static_cast<size_t>(r + dr) * t.columns + c + dc];
    };
    // The same split as the rasterised ground: along the (c, r)–(c+1, r+1) diagonal.
    const float y = v >= u ? h(0, 0) + (h(0, 1) - h(0, 0)) * v + (h(1, 1) - h(0, 1)) * u
                           : h(0, 0) + (h(1, 0) - h(0, 0)) * u + (h(1, 1) - h(1, 0)) * v;
    return t.origin.y + y;
  }
  // `p` moved onto the ground when the mesh there is the terrain's.
  [[nodiscard]] Vec3 onGround(Vec3 p) const {
    // A larger gap means that the point lies on another surface, such as a floor above the
    // terrain, and it keeps the mesh's height.
    if (auto y = terrainHeight(p.x, p.z); y && std::fabs(*y - p.y) <= snapTolerance) p.y = *y;
    return p;
  }
  void setTerrain(NavTerrain t) {
    terrain = std::move(t);
    // Allows for two cells of voxel rounding, the permitted detail error and a small margin: a
    // cell height of 0.2 and an error of 1 give 0.4 + 1 + 0.1 = 1.5 metres. It must follow the
    // assignment of settings, or it would be worked out from the defaults.
    snapTolerance = 2.0f * settings.cellHeight + settings.detailSampleMaxError + 0.1f;
  }

  Impl() {
    // Every flag bit is accepted and none is refused, so a polygon passes as soon as it has one
    // bit set.
    filter.setIncludeFlags(0xffff);
    filter.setExcludeFlags(0);
  }
  ~Impl() {
    // The query points into the mesh, so it goes first. Both calls accept null, which lets a
    // half-filled Impl from a failed build or load be destroyed as it is.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(nav);
  }
  // Two copies would free the same library objects twice.
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Counts tiles and polygons and makes the query; false when that fails.
  bool finish() {
    tiles = 0;
    polygons = 0;
    // Detour's public getTile is the const one; through a non-const pointer the call would pick
    // the private overload.
    const dtNavMesh* cnav = nav;
    for (int i = 0; i < cnav->getMaxTiles(); ++i) {
      const dtMeshTile* tile = cnav->getTile(i);
      // getMaxTiles gives the number of slots, not of tiles, and a slot without a header is empty.
      if (!tile || !tile->header) continue;
      ++tiles;
      polygons += tile->header->polyCount;
    }
    // Call finish once, after the last tile: a second call would overwrite the pointer to the
    // first query without freeing it.
    query = dtAllocNavMeshQuery();
    return query && dtStatusSucceed(query->init(nav, kQueryNodes));
  }
};

// The library objects behind a mesh, for the kit's other sources.
namespace navkit {
// The pointers handed out here stay the property of the mesh and are valid as long as it lives.
dtNavMesh* detourMesh(const NavMesh& mesh) {
  return mesh.impl().nav;
}
// Searches through this query share its node pool, also those made by the const methods of
// NavMesh, so two threads must not search the same mesh at the same time.
dtNavMeshQuery* detourQuery(const NavMesh& mesh) {
  return mesh.impl().query;
}
const dtQueryFilter* detourFilter(const NavMesh& mesh) {
  return &mesh.impl().filter;
}
Vec3 groundPoint(const NavMesh& mesh, Vec3 p) {
  return mesh.impl().onGround(p);
}
}  // namespace navkit

namespace {

// Callers may pass null for error when they need no message.
void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// ---- Geometry prepared for the tile builds -----------------------------------------------

// A closed solid or a surface: triangles with their bounds, so each tile
// rasterises only what overlaps it.
struct Piece {
  // Three floats per vertex, three indices in tris per triangle and one entry in areas per
  // triangle; rasterize takes the triangle count from areas, so the arrays must grow together
  // through addVertex and addTriangle.
  std::vector<float> verts;  // x, y, z
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  float bmin[3] = {0, 0, 0};
  float bmax[3] = {0, 0, 0};

  int addVertex(Vec3 v) {
    verts.push_back(v.x);
    verts.push_back(v.y);
    verts.push_back(v.z);
    return static_cast<int>(verts.size() / 3 - 1);
  }
  void addTriangle(int a, int b, int c, unsigned char area) {
    tris.push_back(a);
    tris.push_back(b);
    tris.push_back(c);
    areas.push_back(area);
  }
  // Call it after the last vertex, since overlaps works with the stored bounds. An empty piece
  // keeps zero bounds.
  void computeBounds() {
    if (verts.empty()) return;
    rcCalcBounds(verts.data(), static_cast<int>(verts.size() / 3), bmin, bmax);
  }
  // Height is left out because a tile covers the level's full height. Pieces that merely touch the
  // border count as overlapping.
  [[nodiscard]] bool overlaps(const float* lo, const float* hi) const {
    return bmin[0] <= hi[0] && bmax[0] >= lo[0] && bmin[2] <= hi[2] && bmax[2] >= lo[2];
  }
};

bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Walkable when the triangle's normal is within the slope of up (either winding).
unsigned char slopeArea(const float* a, const float* b, const float* c, float cosSlope) {
  const float e0[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float e1[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const float n[3] = {e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2],
                      e0[0] * e1[1] - e0[1] * e1[0]};
  // The length of the cross product is twice the triangle's area. A triangle squashed to a line or
  // a point has no normal, so it is marked unwalkable before the division by zero.
  const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (len <= 0.0f) return RC_NULL_AREA;
  // The share of the normal that points up is the cosine of the slope. With a limit of 45 degrees
  // cosSlope is 0.707: a 30 degree triangle has 0.866 and is walkable, a 60 degree one has 0.5 and
  // is not.
  return std::fabs(n[1]) / len >= cosSlope ? kWalkArea : RC_NULL_AREA;
}

Piece boxPiece(const NavBox& box) {
  Piece p;
  const float yaw = box.yawDegrees * kDeg2Rad;
  const float c = std::cos(yaw), s = std::sin(yaw);
  const Vec3 h = box.halfExtents;
  // The bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary 101)
  // is at +x, -y, +z. The face table below relies on this numbering.
  for (int i = 0; i < 8; ++i) {
    const float lx = (i & 1) ? h.x : -h.x;
    const float ly = (i & 2) ? h.y : -h.y;
    const float lz = (i & 4) ? h.z : -h.z;
    // Turns the corner about the vertical; at a yaw of 90 degrees the local +z side ends up facing
    // +x, which matches the angle that upright measures.
    p.addVertex(box.center + Vec3{lx * c + lz * s, ly, -lx * s + lz * c});
  }
  // Six faces as two triangles each; props are never walkable.
  static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& f : kFaces) {
    p.addTriangle(f[0], f[1], f[2], RC_NULL_AREA);
    p.addTriangle(f[0], f[2], f[3], RC_NULL_AREA);
  }
  p.computeBounds();
  return p;
}

Piece cylinderPiece(const NavCylinder& cyl) {
  constexpr int kSides = 12;
  Piece p;
  const int bottomCentre = p.addVertex(cyl.base);
  const int topCentre = p.addVertex(cyl.base + Vec3{0, cyl.height, 0});
  // Circumscribed polygon, so the prism covers the whole round trunk.
  const float r = cyl.radius / std::cos(kPi / kSides);
  for (int i = 0; i < kSides; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / kSides;
    const Vec3 rim{r * std::cos(a), 0, r * std::sin(a)};
    p.addVertex(cyl.base + rim);
    p.addVertex(cyl.base + rim + Vec3{0, cyl.height, 0});
  }
  for (int i = 0; i < kSides; ++i) {
    // Vertices 0 and 1 are the centres of the two ends, and rim corner i has its bottom at 2 + 2i
    // and its top right after it. The remainder closes the ring: side 11 joins bottom corner 24
    // back to corner 2.
    const int b0 = 2 + 2 * i, t0 = b0 + 1;
    const int b1 = 2 + 2 * ((i + 1) % kSides), t1 = b1 + 1;
    p.addTriangle(b0, b1, t1, RC_NULL_AREA);
    p.addTriangle(b0, t1, t0, RC_NULL_AREA);
    p.addTriangle(bottomCentre, b1, b0, RC_NULL_AREA);
    p.addTriangle(topCentre, t0, t1, RC_NULL_AREA);
  }
  p.computeBounds();
  return p;
}

// What the tile builds share. The worker threads read it at the same time without a lock, so it
// must not change once they start, and the geometry it points to must outlive them; build joins
// them before it returns.
struct Prepared {
  const NavGeometry* geometry = nullptr;
  NavBuildSettings settings;
  float bmin[3] = {0, 0, 0};
  float bmax[3] = {0, 0, 0};
  float cosSlope = 0.0f;
  std::vector<Piece> soup;   // walkable where flat, rasterised before the props
  std::vector<Piece> props;  // never walkable, rasterised last so they win over the ground
  // The three walkable sizes and the border are in cells, while tileWorld is in metres.
  int walkableHeight = 0;
  int walkableClimb = 0;
  int walkableRadius = 0;
  int borderSize = 0;
  float tileWorld = 0.0f;
};

// The terrain's triangles that overlap [lo, hi] in the ground plane.
void addTerrain(const Prepared& prep, const float* lo, const float* hi, Piece& out) {
  // Expects an empty out: the indices below count from the patch's own first vertex.
  const NavTerrain& t = prep.geometry->terrain;
  if (t.empty()) return;
  auto clampCol = [&](float v, int last) { return std::clamp(static_cast<int>(v), 0, last); };
  // The range is widened by a sample on each side so that the triangles cover the whole tile. With
  // origin -10, spacing 2 and 11 columns, a tile from -3 to 5 takes columns floor(3.5) - 1 = 2 to
  // ceil(7.5) + 1 = 9, which is x from -6 to 8.
  const int c0 = clampCol(std::floor((lo[0] - t.origin.x) / t.spacingX) - 1, t.columns - 1);
  const int c1 = clampCol(std::ceil((hi[0] - t.origin.x) / t.spacingX) + 1, t.columns - 1);
  const int r0 = clampCol(std::floor((lo[2] - t.origin.z) / t.spacingZ) - 1, t.rows - 1);
  const int r1 = clampCol(std::ceil((hi[2] - t.origin.z) / t.spacingZ) + 1, t.rows - 1);
  // A tile beside the terrain has both ends clamped to the same border column or row, which leaves
  // no cell to triangulate.
  if (c1 <= c0 || r1 <= r0) return;
  const int w = c1 - c0 + 1;
  out.verts.reserve(static_cast<size_t>(w) * (r1 - r0 + 1) * 3);
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      out.addVertex({t.origin.x + static_cast<float>(c) * t.spacingX,
                     t.origin.y + t.heights[static_cast<size_t>(r) * t.columns + c],
                     t.origin.z + static_cast<float>(r) * t.spacingZ});
    }
  }
  for (int r = 0; r < r1 - r0; ++r) {
    for (int c = 0; c < c1 - c0; ++c) {
      // Indices into the copied patch, not into the whole terrain. The cell is cut from i00 to
      // i11; terrainHeight must use the same cut, or points would be put at heights the mesh's
      // ground does not have.
      const int i00 = r * w + c, i10 = i00 + 1, i01 = i00 + w, i11 = i01 + 1;
      // This pointer stays valid in the loop because addTriangle grows the index and area lists,
      // not the vertices.
      const float* v = out.verts.data();
      out.addTriangle(i00, i01, i11,
                      slopeArea(v + 3 * i00, v + 3 * i01, v + 3 * i11, prep.cosSlope));
      out.addTriangle(i00, i11, i10,
                      slopeArea(v + 3 * i00, v + 3 * i11, v + 3 * i10, prep.cosSlope));
    }
  }
}

// Deleter that calls the library's own release function, so each early return in buildTile gives
// back what was allocated up to there.
template <class T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactPtr =
    std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// One tile's place in the grid and its result. Three outcomes are possible: data is set, error is
// set, or both are empty because nothing can be walked there. build later gives data to the mesh
// or frees it.
struct TileOut {
  int tx = 0, tz = 0;
  unsigned char* data = nullptr;  // dtAlloc'd; null when the tile has nothing walkable
  int size = 0;
  std::string error;
};

bool rasterize(rcContext& ctx, const Piece& piece, rcHeightfield& hf, int mergeThreshold) {
  // An empty piece is a success, since a tile off the terrain has no ground triangles and must not
  // fail the build.
  if (piece.tris.empty()) return true;
  // Where overlapping spans have tops within mergeThreshold cells of each other, the merged span
  // keeps the higher area value, so walkable wins over blocked for small differences in height.
  return rcRasterizeTriangles(&ctx, piece.verts.data(), static_cast<int>(piece.verts.size() / 3),
                              piece.tris.data(), piece.areas.data(),
                              static_cast<int>(piece.areas.size()), hf, mergeThreshold);
}

void buildTile(const Prepared& prep, TileOut& out) {
  // Runs on a worker thread: it reads prep and writes to out alone. The triangles become voxel
  // columns, then open spans, regions, contours, polygons and finally Detour's packed tile, and
  // each step needs the result of the one before.
  const NavBuildSettings& s = prep.settings;
  rcContext ctx(false);
  const float cs = s.cellSize, ch = s.cellHeight;
  float tbmin[3], tbmax[3];
  // The tile's own square, from its place in the grid; the height range is the whole level's, as
  // there is one layer of tiles.
  tbmin[0] = prep.bmin[0] + static_cast<float>(out.tx) * prep.tileWorld;
  tbmin[1] = prep.bmin[1];
  tbmin[2] = prep.bmin[2] + static_cast<float>(out.tz) * prep.tileWorld;
  tbmax[0] = tbmin[0] + prep.tileWorld;
  tbmax[1] = prep.bmax[1];
  tbmax[2] = tbmin[2] + prep.tileWorld;
  // Each tile also voxelises a strip of its neighbours, so that erosion and regions near its edge
  // see the same ground as the tile next door and the edges meet. An agent radius of 0.5 with
  // cells of 0.25 gives a border of 2 + 3 = 5 cells or 1.25 metres; a tile of 64 cells is then
  // voxelised as 74.
  const float border = static_cast<float>(prep.borderSize) * cs;
  tbmin[0] -= border;
  tbmin[2] -= border;
  tbmax[0] += border;
  tbmax[2] += border;
  const int size = s.tileSize + 2 * prep.borderSize;

  HeightfieldPtr hf(rcAllocHeightfield());
  if (!hf || !rcCreateHeightfield(&ctx, *hf, size, size, tbmin, tbmax, cs, ch)) {
    out.error = "out of memory for a tile's heightfield";
    return;
  }
  Piece ground;
  addTerrain(prep, tbmin, tbmax, ground);
  bool ok = rasterize(ctx, ground, *hf, prep.walkableClimb);
  // The terrain goes in first, then the soup and last the props. After a failure ok stays false
  // and the remaining pieces are not rasterised.
  for (const Piece& p : prep.soup) {
    if (p.overlaps(tbmin, tbmax)) ok = ok && rasterize(ctx, p, *hf, prep.walkableClimb);
  }
  for (const Piece& p : prep.props) {
    if (p.overlaps(tbmin, tbmax)) ok = ok && rasterize(ctx, p, *hf, prep.walkableClimb);
  }
  if (!ok) {
    out.error = "could not rasterise a tile";
    return;
  }
  // The order of the filters matters. The first makes a blocked span walkable when its top is
  // within a climb of walkable ground below it, as with a kerb; run after the ledge filter it
  // would undo that filter's work. The last removes ground without headroom for the agent.
  rcFilterLowHangingWalkableObstacles(&ctx, prep.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, prep.walkableHeight, prep.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, prep.walkableHeight, *hf);

  CompactPtr chf(rcAllocCompactHeightfield());
  if (!chf ||
      !rcBuildCompactHeightfield(&ctx, prep.walkableHeight, prep.walkableClimb, *hf, *chf)) {
    out.error = "could not compact a tile";
    return;
  }
  // The compact form replaces the voxel columns, so their memory goes back early; several tiles
  // may be in work at once.
  hf.reset();
  // Blocked spans are not counted, so zero means that the tile has nothing walkable. It returns
  // without data and without an error.
  if (chf->spanCount == 0) return;

  // Water and rock: blocked before the erosion, so agents keep their radius off them.
  const float yLo = prep.bmin[1] - 1.0f, yHi = prep.bmax[1] + 1.0f;
  for (const NavBlockedCircle& c : prep.geometry->blockedCircles) {
    // Clamped to the level's height, so a circle meant to block at any height does not yield huge
    // voxel numbers. On a level from 0 to 20, a range of -1e9 to 1e9 becomes -1 to 21; a range
    // wholly outside is skipped below.
    const float lo = std::max(c.minY, yLo), hi = std::min(c.maxY, yHi);
    if (hi <= lo) continue;
    // centerXZ is a point on the ground plane, so its y is the world's z.
    const float pos[3] = {c.centerXZ.x, lo, c.centerXZ.y};
    rcMarkCylinderArea(&ctx, pos, c.radius, hi - lo, RC_NULL_AREA, *chf);
  }
  for (const NavBlockedPolygon& poly : prep.geometry->blockedPolygons) {
    // Fewer than three points enclose no area.
    if (poly.pointsXZ.size() < 3) continue;
    const float lo = std::max(poly.minY, yLo), hi = std::min(poly.maxY, yHi);
    if (hi <= lo) continue;
    std::vector<float> verts;
    for (Vec2 p : poly.pointsXZ) {
      verts.insert(verts.end(), {p.x, lo, p.y});
    }
    rcMarkConvexPolyArea(&ctx, verts.data(), static_cast<int>(poly.pointsXZ.size()), lo, hi,
                         RC_NULL_AREA, *chf);
  }
  // Shrinks the walkable area by the agent's radius, so a path is one for the agent's centre: at
  // the very edge of the mesh its side just reaches the wall.
  if (!rcErodeWalkableArea(&ctx, prep.walkableRadius, *chf)) {
    out.error = "could not erode a tile";
    return;
  }
  // Square metres become a number of cells: with cells of 0.25 an area of 2 is 32 cells. Smaller
  // isolated regions are dropped, and regions below mergeRegion (here 320 cells) are joined to a
  // neighbour where possible.
  const int minRegion = static_cast<int>(s.minRegionArea / (cs * cs));
  const int mergeRegion = static_cast<int>(20.0f / (cs * cs));
  // The regions grow along the distance field, so it must be built first.
  if (!rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, prep.borderSize, minRegion, mergeRegion)) {
    out.error = "could not partition a tile";
    return;
  }
  ContoursPtr cset(rcAllocContourSet());
  // An outline may stray 1.3 cells from the voxels, and wall edges are split beyond 12 metres,
  // which is 48 cells of 0.25.
  if (!cset || !rcBuildContours(&ctx, *chf, 1.3f, static_cast<int>(12.0f / cs), *cset,
                                RC_CONTOUR_TESS_WALL_EDGES)) {
    out.error = "could not trace a tile's contours";
    return;
  }
  if (cset->nconts == 0) return;
  PolyMeshPtr pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, DT_VERTS_PER_POLYGON, *pmesh)) {
    out.error = "could not build a tile's polygons";
    return;
  }
  DetailPtr dmesh(rcAllocPolyMeshDetail());
  // Sampling closer than the voxels would find no more detail, so 0 turns it off: with cells of
  // 0.25 the limit is 0.225, hence 0.2 becomes 0 and 0.5 stays.
  const float sampleDist = s.detailSampleDistance < 0.9f * cs ? 0.0f : s.detailSampleDistance;
  if (!dmesh ||
      !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, sampleDist, s.detailSampleMaxError, *dmesh)) {
    out.error = "could not build a tile's surface detail";
    return;
  }
  // Both are used up once the polygons and their detail exist.
  chf.reset();
  cset.reset();
  if (pmesh->npolys == 0) return;
  for (int i = 0; i < pmesh->npolys; ++i) {
    // Recast leaves the flags at 0, and a polygon without a flag would be invisible to each query
    // here.
    pmesh->flags[i] = pmesh->areas[i] == kWalkArea ? kWalkFlag : 0;
  }

  dtNavMeshCreateParams params;
  // Fields not set below stay zero, among them the off-mesh connections, which checkTile refuses
  // in loaded data.
  std::memset(&params, 0, sizeof(params));
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // These three are in metres, unlike the cell counts in prep.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  params.tileX = out.tx;
  // Detour calls the grid's second axis y; here it is the world's z.
  params.tileY = out.tz;
  params.tileLayer = 0;
  // Recast has already taken the border strip off these bounds, so they are those of the tile's
  // own square.
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cs;
  params.ch = ch;
  params.buildBvTree = true;
  // The buffer comes from Detour's allocator, which is why build releases it with dtFree when the
  // mesh does not take it.
  if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
    out.data = nullptr;
    out.size = 0;
    out.error = "could not pack a tile (too many vertices; use smaller tiles)";
  }
}

// Returns an empty string when the settings can be used, otherwise the reason. build calls it on
// the caller's settings and deserialize on stored ones.
std::string checkSettings(const NavBuildSettings& s) {
  // The finite test refuses infinity, which would pass the comparison alone.
  auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
  if (!positive(s.cellSize) || !positive(s.cellHeight)) return "cell sizes must be positive";
  if (!positive(s.agentRadius) || !positive(s.agentHeight))
    return "agent radius and height must be positive";
  if (!std::isfinite(s.agentMaxClimb) || s.agentMaxClimb < 0.0f)
    return "agent climb must not be negative";
  if (!std::isfinite(s.agentMaxSlope) || s.agentMaxSlope <= 0.0f || s.agentMaxSlope >= 90.0f)
    return "agent slope must be between 0 and 90 degrees";
  if (s.tileSize < 16 || s.tileSize > 1024) return "tile size must be 16 to 1024 cells";
  if (!std::isfinite(s.minRegionArea) || s.minRegionArea < 0.0f ||
      !std::isfinite(s.detailSampleDistance) || !std::isfinite(s.detailSampleMaxError) ||
      s.detailSampleMaxError < 0.0f)
    return "region and detail settings must be finite and not negative";
  return {};
}

// Returns an empty string when the geometry can be built. It runs before any work, since a bad
// index would read past the vertices and a value that is not a number would spoil the bounds of
// the whole level.
std::string checkGeometry(const NavGeometry& g) {
  const NavTerrain& t = g.terrain;
  if (!t.empty()) {
    // Multiplied as size_t so that a large grid does not overflow int.
    if (static_cast<size_t>(t.columns) * static_cast<size_t>(t.rows) != t.heights.size())
      return "terrain has " + std::to_string(t.heights.size()) + " heights for " +
             std::to_string(t.columns) + " x " + std::to_string(t.rows) + " samples";
    // Written as !(x > 0) so that a spacing that is not a number is refused too.
    if (!(t.spacingX > 0.0f) || !(t.spacingZ > 0.0f) || !finite(t.origin))
      return "terrain spacing must be positive and its origin finite";
    for (float h : t.heights) {
      if (!std::isfinite(h)) return "terrain has a height that is not a number";
    }
  }
  if (g.triangles.size() % 3 != 0) return "triangle indices do not come in threes";
  for (uint32_t i : g.triangles) {
    if (i >= g.vertices.size()) return "a triangle index is past the last vertex";
  }
  for (Vec3 v : g.vertices) {
    if (!finite(v)) return "a vertex is not a number";
  }
  for (const NavBox& b : g.boxes) {
    if (!finite(b.center) || !finite(b.halfExtents) || !std::isfinite(b.yawDegrees))
      return "a box prop is not a number";
  }
  for (const NavCylinder& c : g.cylinders) {
    if (!finite(c.base) || !std::isfinite(c.radius) || !std::isfinite(c.height))
      return "a cylinder prop is not a number";
  }
  return {};
}

// ---- Serialised form --------------------------------------------------------------------
//
// "SVNM", format version, payload size, FNV-1a checksum of the payload; then the
// payload: build settings, mesh parameters, bounds, tile count and each tile's
// size and bytes (the library's own tile layout, native byte order).

constexpr char kMagic[4] = {'S', 'V', 'N', 'M'};
// Raise this whenever the order or type of anything in the payload changes; deserialize refuses
// other versions rather than misread them.
constexpr uint32_t kFormatVersion = 1;
// 24 bytes: the magic at offset 0, the version at 4, the payload size at 8 and the checksum at 16.
constexpr size_t kHeaderSize = 4 + 4 + 8 + 8;

// Copies a value's memory as it is, so put is for plain numbers; ints are cast to a fixed width by
// the callers so that the layout does not depend on the platform's int.
struct Writer {
  std::vector<uint8_t>& out;
  template <class T>
  void put(const T& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof(T));
  }
  void bytes(const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }
};

// Reads what Writer wrote, in the same order. The position must not pass the end, or the
// subtraction in get and left would wrap to a huge number; code that moves it by hand checks left
// first.
struct Reader {
  std::span<const uint8_t> in;
  size_t at = 0;
  template <class T>
  bool get(T& v) {
    // On a short read neither the value nor the position changes.
    if (in.size() - at < sizeof(T)) return false;
    std::memcpy(&v, in.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
  }
  [[nodiscard]] size_t left() const { return in.size() - at; }
};

// The order must match getSettings. The thread count is left out, because it affects how a build
// runs and not its result.
void putSettings(Writer& w, const NavBuildSettings& s) {
  for (float f :
       {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope,
        s.minRegionArea, s.detailSampleDistance, s.detailSampleMaxError}) {
    w.put(f);
  }
  w.put(static_cast<int32_t>(s.tileSize));
}

bool getSettings(Reader& r, NavBuildSettings& s) {
  // The same nine floats in the order in which putSettings writes them.
  float* fields[] = {&s.cellSize,      &s.cellHeight,           &s.agentRadius,
                     &s.agentHeight,   &s.agentMaxClimb,        &s.agentMaxSlope,
                     &s.minRegionArea, &s.detailSampleDistance, &s.detailSampleMaxError};
  for (float* f : fields) {
    if (!r.get(*f)) return false;
  }
  int32_t tile = 0;
  if (!r.get(tile)) return false;
  s.tileSize = tile;
  return true;
}

// Checks, in 64-bit arithmetic, every field of a tile that the library reads
// or indexes with: counts that fit the size, indices that stay inside the
// tile, coordinates that are numbers and a grid position and search-tree
// scale the library can compute with, so that a crafted tile is refused here
// and never reaches it.
std::string checkTile(const uint8_t* data, size_t size, int maxPolys) {
  if (size < sizeof(dtMeshHeader)) return "a tile is shorter than its header";
  // The limit also keeps the size within the int that addTile takes.
  if (size > (size_t{1} << 30)) return "a tile is larger than any this game makes";
  dtMeshHeader h;
  // Copied out rather than read through a cast pointer, because a tile may start at any byte of
  // the file. The polygons and tree nodes below are copied for the same reason.
  std::memcpy(&h, data, sizeof(h));
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION)
    return "a tile is not a navigation tile of this version";
  const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                        h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
  // With each count at most 2^24, the 64-bit sums of the block sizes below cannot overflow.
  for (int c : counts) {
    if (c < 0 || c > (1 << 24)) return "a tile has an impossible count";
  }
  // Neighbouring tiles are looked up at x±1 and y±1.
  constexpr int kMaxTileCoordinate = 1 << 20;
  if (std::abs(int64_t{h.x}) > kMaxTileCoordinate || std::abs(int64_t{h.y}) > kMaxTileCoordinate)
    return "a tile lies outside the grid";
  // Size of an array rounded up to 4 bytes, as Detour lays out its tiles: 5 items of 2 bytes take
  // 10 and occupy 12.
  auto block = [](size_t unit, int count) -> int64_t {
    return (static_cast<int64_t>(unit) * count + 3) & ~int64_t{3};
  };
  const int64_t headerSize = block(sizeof(dtMeshHeader), 1);
  // The blocks follow each other in the order in which addTile expects them; a wrong order here
  // would make the later checks look at the wrong bytes.
  const int64_t vertsAt = headerSize;
  const int64_t polysAt = vertsAt + block(sizeof(float) * 3, h.vertCount);
  const int64_t linksAt = polysAt + block(sizeof(dtPoly), h.polyCount);
  const int64_t detailAt = linksAt + block(sizeof(dtLink), h.maxLinkCount);
  const int64_t detailVertsAt = detailAt + block(sizeof(dtPolyDetail), h.detailMeshCount);
  const int64_t detailTrisAt = detailVertsAt + block(sizeof(float) * 3, h.detailVertCount);
  const int64_t bvAt = detailTrisAt + block(4, h.detailTriCount);
  const int64_t end = bvAt + block(sizeof(dtBVNode), h.bvNodeCount) +
                      block(sizeof(dtOffMeshConnection), h.offMeshConCount);
  if (end > static_cast<int64_t>(size)) return "a tile is cut short";
  if (h.polyCount > maxPolys) return "a tile has more polygons than the mesh can address";
  // Detour finds a polygon's detail by the polygon's own number.
  if (h.detailMeshCount != h.polyCount)
    return "a tile's surface detail does not match its polygons";
  const float reals[] = {h.walkableHeight, h.walkableRadius, h.walkableClimb, h.bmin[0],
                         h.bmin[1],        h.bmin[2],        h.bmax[0],       h.bmax[1],
                         h.bmax[2],        h.bvQuantFactor};
  for (float f : reals) {
    if (!std::isfinite(f)) return "a tile has a value that is not a number";
  }
  for (int k = 0; k < 3; ++k) {
    // Negated so that a comparison with a value that is not a number would fail too.
    if (!(h.bmin[k] <= h.bmax[k])) return "a tile's bounds are inside out";
  }
  if (h.bvNodeCount > 0) {
    // The search tree holds coordinates scaled to 16 bits.
    if (!(h.bvQuantFactor > 0.0f)) return "a tile's search tree has no scale";
    for (int k = 0; k < 3; ++k) {
      // Computed in double so the check itself does not round. A factor of 4 per metre leaves room
      // for a tile about 16,383 metres wide.
      if (double{h.bvQuantFactor} * (double{h.bmax[k]} - double{h.bmin[k]}) > 65535.0)
        return "a tile's search tree scale overflows its coordinates";
    }
  }
  if (h.offMeshConCount != 0) return "a tile has links this game does not make";
  // Squared distances between vertices must stay far below the float range.
  auto allWithin = [&](int64_t at, int count) {
    // Three floats per vertex. A value that is not a number fails the <= below.
    for (int64_t i = 0; i < int64_t{count} * 3; ++i) {
      float f = 0;
      std::memcpy(&f, data + at + 4 * i, 4);
      if (!(std::fabs(f) <= 1e6f)) return false;
    }
    return true;
  };
  if (!allWithin(vertsAt, h.vertCount) || !allWithin(detailVertsAt, h.detailVertCount))
    return "a tile has a vertex that is not a number or lies beyond a million metres";
  const uint8_t* p = data + polysAt;
  for (int i = 0; i < h.polyCount; ++i) {
    dtPoly poly;
    std::memcpy(&poly, p + sizeof(dtPoly) * i, sizeof(poly));
    // Must come before the corner loops, which index the polygon's fixed arrays up to vertCount.
    if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON)
      return "a tile has a polygon with a bad corner count";
    if (poly.getType() != DT_POLYTYPE_GROUND)
      return "a tile has a polygon of a kind this game does not make";
    for (int j = 0; j < poly.vertCount; ++j) {
      if (poly.verts[j] >= h.vertCount) return "a tile's polygon points past its vertices";
      // 0 stands for no neighbour, DT_EXT_LINK marks an edge on the tile's border, and any other
      // value is a neighbour's number plus one: 5 means polygon 4.
      const unsigned short nei = poly.neis[j];
      if (nei != 0 && !(nei & DT_EXT_LINK) && nei > h.polyCount)
        return "a tile's polygon points past its neighbours";
      // An edge on the tile's border names one of the eight sides and nothing else.
      if ((nei & DT_EXT_LINK) && (nei & ~(DT_EXT_LINK | 0x7)) != 0)
        return "a tile's polygon names a border side that does not exist";
    }
  }
  // An inner edge is shared: the neighbour is another polygon whose edge joins
  // the same two corners and names this one back. Walks along the mesh (a ray,
  // a path) would otherwise circle for ever.
  auto polyAt = [&](int i) {
    dtPoly poly;
    std::memcpy(&poly, p + sizeof(dtPoly) * i, sizeof(poly));
    return poly;
  };
  // A second pass, because it follows neighbour numbers into other polygons, and those must have
  // passed the first pass already.
  for (int i = 0; i < h.polyCount; ++i) {
    const dtPoly poly = polyAt(i);
    for (int j = 0; j < poly.vertCount; ++j) {
      const unsigned short nei = poly.neis[j];
      if (nei == 0 || (nei & DT_EXT_LINK)) continue;
      const int other = nei - 1;
      if (other == i) return "a tile's polygon is its own neighbour";
      const dtPoly next = polyAt(other);
      // Both polygons wind the same way, so the neighbour holds the edge reversed. If polygon 0
      // has the edge 3 to 7 and names 2, then polygon 1 must have an edge 7 to 3 that names 1.
      const unsigned short a = poly.verts[j], b = poly.verts[(j + 1) % poly.vertCount];
      bool back = false;
      for (int k = 0; k < next.vertCount && !back; ++k) {
        back = next.verts[k] == b && next.verts[(k + 1) % next.vertCount] == a &&
               next.neis[k] == i + 1;
      }
      if (!back) return "a tile's polygons disagree about the edge they share";
    }
  }
  const uint8_t* dm = data + detailAt;
  const uint8_t* dt = data + detailTrisAt;
  for (int i = 0; i < h.detailMeshCount; ++i) {
    dtPolyDetail d;
    std::memcpy(&d, dm + sizeof(dtPolyDetail) * i, sizeof(d));
    dtPoly poly;
    std::memcpy(&poly, p + sizeof(dtPoly) * i, sizeof(poly));
    // Added in 64 bits, so a large base plus a count cannot wrap round to a small number.
    if (int64_t{d.vertBase} + d.vertCount > h.detailVertCount ||
        int64_t{d.triBase} + d.triCount > h.detailTriCount)
      return "a tile's surface detail points past its data";
    // The nearest point on a polygon is sought along its triangles' outer
    // edges; a polygon without any has no answer and the library reads nothing.
    constexpr uint8_t kAnyBoundaryEdge = 0x15;
    // The fourth byte of a detail triangle has two bits per edge, and the lower of each pair marks
    // an outer edge; the mask 0x15 (binary 010101) picks those three.
    bool outerEdge = false;
    for (int64_t t = 0; t < d.triCount; ++t) {
      const uint8_t* tri = dt + 4 * (int64_t{d.triBase} + t);
      for (int k = 0; k < 3; ++k) {
        // Numbers below the polygon's corner count mean its corners, the rest its extra detail
        // vertices: with 5 corners and 2 extra, 0 to 6 are valid.
        if (tri[k] >= poly.vertCount + d.vertCount)
          return "a tile's surface detail points past its data";
      }
      outerEdge = outerEdge || (tri[3] & kAnyBoundaryEdge) != 0;
    }
    if (!outerEdge) return "a tile has a polygon whose surface detail has no outer edge";
  }
  const uint8_t* bv = data + bvAt;
  for (int i = 0; i < h.bvNodeCount; ++i) {
    dtBVNode n;
    std::memcpy(&n, bv + sizeof(dtBVNode) * i, sizeof(n));
    // A leaf names a polygon; an inner node skips ahead by -i nodes, at least one.
    const int64_t index = n.i;
    // A skip may land just past the last node, which ends the walk. With 10 nodes, node 4 may skip
    // 6 to reach 10; 7 is refused.
    if (index >= 0 ? index >= h.polyCount : -index > int64_t{h.bvNodeCount} - i)
      return "a tile's search tree points past its data";
  }
  return {};
}

// Detour takes its random source as a plain function without a context argument, so
// randomPointAround passes its generator through this pointer. One per thread keeps concurrent
// calls on different meshes apart.
thread_local Random* tRandom = nullptr;
// Valid only while tRandom is set. 0.99999994 is the largest float below 1, so a draw of exactly 1
// is pulled back into the range.
float randomUnit() {
  // The library wants [0, 1).
  return std::min(tRandom->value(), 0.99999994f);
}

}  // namespace

// ---- NavTerrain ---------------------------------------------------------------------------

NavTerrain NavTerrain::centred(int columns, int rows, float spacing, std::vector<float> heights) {
  // Places the middle of the grid at x = z = 0: 5 columns spaced 2 apart run from -4 to 4. The
  // heights go row by row; their number is checked in build, not here.
  NavTerrain t;
  t.columns = columns;
  t.rows = rows;
  t.spacingX = t.spacingZ = spacing;
  t.origin = {-0.5f * spacing * static_cast<float>(columns - 1), 0.0f,
              -0.5f * spacing * static_cast<float>(rows - 1)};
  t.heights = std::move(heights);
  return t;
}

NavTerrain NavTerrain::fromCollider(const HeightfieldCollider& collider) {
  NavTerrain t;
  t.columns = collider.columns();
  t.rows = collider.rows();
  t.spacingX = collider.spacingX();
  t.spacingZ = collider.spacingZ();
  // The object's position is the place of the first sample; its rotation and scale are not read.
  t.origin = collider.object().transform().position();
  t.heights = collider.heights();
  return t;
}

// ---- NavMesh ---------------------------------------------------------------------------------

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because the unique_ptr needs that to delete it.
NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::build(const NavGeometry& geometry,
                                        const NavBuildSettings& settings, std::string* error) {
  // On failure the result is null and error, when given, holds the reason. Work goes from the
  // checks to shared cell sizes and bounds, then to the tiles in parallel, and last to assembling
  // them on the calling thread.
  if (std::string why = checkSettings(settings); !why.empty()) {
    setError(error, "navigation build: " + why);
    return nullptr;
  }
  if (std::string why = checkGeometry(geometry); !why.empty()) {
    setError(error, "navigation build: " + why);
    return nullptr;
  }
  Prepared prep;
  prep.geometry = &geometry;
  prep.settings = settings;
  prep.cosSlope = std::cos(settings.agentMaxSlope * kDeg2Rad);
  // Each is rounded to the cautious side: with cells of 0.25, a height of 1.7 becomes 7 cells, a
  // climb of 0.4 becomes 1 and a radius of 0.4 becomes 2.
  prep.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / settings.cellHeight));
  prep.walkableClimb = static_cast<int>(std::floor(settings.agentMaxClimb / settings.cellHeight));
  prep.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / settings.cellSize));
  prep.borderSize = prep.walkableRadius + 3;
  prep.tileWorld = static_cast<float>(settings.tileSize) * settings.cellSize;

  // Bounds of everything walkable: the terrain and the soup (props only block).
  bool any = false;
  // The first point sets both ends of the range; starting from zero would stretch the bounds of a
  // distant level to the origin.
  auto grow = [&](Vec3 v) {
    const float p[3] = {v.x, v.y, v.z};
    for (int i = 0; i < 3; ++i) {
      prep.bmin[i] = any ? std::min(prep.bmin[i], p[i]) : p[i];
      prep.bmax[i] = any ? std::max(prep.bmax[i], p[i]) : p[i];
    }
    any = true;
  };
  const NavTerrain& t = geometry.terrain;
  if (!t.empty()) {
    // The lowest and highest sample with two opposite grid corners give the terrain's box without
    // visiting each vertex.
    const auto [lo, hi] = std::minmax_element(t.heights.begin(), t.heights.end());
    grow(t.origin + Vec3{0, *lo, 0});
    grow(t.origin + Vec3{static_cast<float>(t.columns - 1) * t.spacingX, *hi,
                         static_cast<float>(t.rows - 1) * t.spacingZ});
  }
  // Goes by the indices, so a vertex that no triangle uses does not widen the level.
  for (uint32_t i : geometry.triangles) grow(geometry.vertices[i]);
  if (!any) {
    setError(error, "navigation build: no terrain and no walkable triangles");
    return nullptr;
  }
  // Headroom above the highest ground, so props taller than it still block.
  prep.bmax[1] += settings.agentHeight + 1.0f;
  // Props raise the top of the voxel range but do not widen the level sideways.
  for (const NavBox& b : geometry.boxes) {
    prep.bmax[1] = std::max(prep.bmax[1], b.center.y + std::fabs(b.halfExtents.y) + 1.0f);
  }
  for (const NavCylinder& c : geometry.cylinders) {
    prep.bmax[1] = std::max(prep.bmax[1], c.base.y + c.height + 1.0f);
  }
  prep.bmin[1] -= 1.0f;

  // The soup in chunks of 256 triangles, each with its own bounds.
  for (size_t i = 0; i < geometry.triangles.size(); i += 3 * 256) {
    // Chunks let a tile skip most of a large mesh by its bounds. Each triangle gets three vertices
    // of its own, so a chunk needs no map from the shared indices to its own.
    Piece p;
    const size_t end = std::min(geometry.triangles.size(), i + 3 * 256);
    for (size_t k = i; k < end; k += 3) {
      const int a = p.addVertex(geometry.vertices[geometry.triangles[k]]);
      const int b = p.addVertex(geometry.vertices[geometry.triangles[k + 1]]);
      const int c = p.addVertex(geometry.vertices[geometry.triangles[k + 2]]);
      p.addTriangle(a, b, c,
                    slopeArea(&p.verts[3 * a], &p.verts[3 * b], &p.verts[3 * c], prep.cosSlope));
    }
    p.computeBounds();
    prep.soup.push_back(std::move(p));
  }
  for (const NavBox& b : geometry.boxes) prep.props.push_back(boxPiece(b));
  for (const NavCylinder& c : geometry.cylinders) prep.props.push_back(cylinderPiece(c));

  // At least one tile, even for ground without width. A level 100 metres wide with tiles of 16
  // metres needs ceil(6.25) = 7.
  const int tilesX =
      std::max(1, static_cast<int>(std::ceil((prep.bmax[0] - prep.bmin[0]) / prep.tileWorld)));
  const int tilesZ =
      std::max(1, static_cast<int>(std::ceil((prep.bmax[2] - prep.bmin[2]) / prep.tileWorld)));
  const int tileCount = tilesX * tilesZ;
  // Bits needed to number the tiles: 49 tiles give ceil(5.61) = 6 bits, thus 64 slots. One tile
  // still gets one bit.
  const int tileBits = std::max(1, static_cast<int>(std::ceil(std::log2(tileCount))));
  if (tileBits > 14) {
    setError(error, "navigation build: the level needs " + std::to_string(tileCount) +
                        " tiles; use larger tiles or cells");
    return nullptr;
  }

  // Given its full size before the threads start, because they hold references to its elements and
  // growth would move them.
  std::vector<TileOut> tiles(static_cast<size_t>(tileCount));
  for (int z = 0; z < tilesZ; ++z) {
    for (int x = 0; x < tilesX; ++x) {
      tiles[static_cast<size_t>(z * tilesX + x)].tx = x;
      tiles[static_cast<size_t>(z * tilesX + x)].tz = z;
    }
  }
  int threads = settings.threads;
  // Zero or less means one thread per core, at most 4. hardware_concurrency may answer 0 when it
  // does not know, which the lower limit turns into 1.
  if (threads <= 0)
    threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  threads = std::min(threads, tileCount);
  // The counter gives each index to one worker, so no two write to the same tile, and a quick
  // worker simply takes more of them.
  std::atomic<int> next{0};
  auto work = [&] {
    for (int i = next++; i < tileCount; i = next++) buildTile(prep, tiles[static_cast<size_t>(i)]);
  };
  if (threads <= 1) {
    work();
  } else {
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) pool.emplace_back(work);
    // The results may be read only after the join.
    for (std::thread& th : pool) th.join();
  }

  auto mesh = std::unique_ptr<NavMesh>(new NavMesh());
  Impl& m = *mesh->impl_;
  m.settings = settings;
  m.boundsMin = {prep.bmin[0], prep.bmin[1], prep.bmin[2]};
  m.boundsMax = {prep.bmax[0], prep.bmax[1], prep.bmax[2]};
  // The mesh keeps its own terrain, because the caller's geometry need not outlive the build.
  m.setTerrain(geometry.terrain);
  m.nav = dtAllocNavMesh();
  dtNavMeshParams params;
  std::memset(&params, 0, sizeof(params));
  // The same origin and tile width as in buildTile; otherwise tiles would be looked up at places
  // they do not occupy.
  rcVcopy(params.orig, prep.bmin);
  params.tileWidth = prep.tileWorld;
  params.tileHeight = prep.tileWorld;
  params.maxTiles = 1 << tileBits;
  // Tile and polygon numbers share 22 bits of Detour's 32-bit reference, which leaves 10 for the
  // salt, the fewest that init accepts. With 6 tile bits a tile may have 2^16 = 65,536 polygons,
  // with the limit of 14 tile bits 256.
  params.maxPolys = 1 << (22 - tileBits);
  std::string failure;
  if (!m.nav || dtStatusFailed(m.nav->init(&params))) failure = "could not set up the mesh";
  // Runs through the whole list even after a failure, because the buffers that the mesh has not
  // taken must still be freed. The first failure is the one reported.
  for (TileOut& tile : tiles) {
    if (failure.empty() && !tile.error.empty()) failure = tile.error;
    if (!tile.data) continue;
    if (failure.empty() &&
        reinterpret_cast<const dtMeshHeader*>(tile.data)->polyCount > params.maxPolys)
      failure = "a tile has more polygons than the mesh can address; use smaller tiles";
    // With DT_TILE_FREE_DATA the mesh owns the buffer once addTile succeeds; after a refusal it is
    // still ours and is freed below.
    if (failure.empty() &&
        dtStatusSucceed(m.nav->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      tile.data = nullptr;
      continue;
    }
    if (failure.empty()) failure = "could not add a tile to the mesh";
    dtFree(tile.data);
    tile.data = nullptr;
  }
  // Comes after the last addTile, since the polygon count tested next is taken here.
  if (failure.empty() && !m.finish()) failure = "could not set up the mesh's queries";
  if (failure.empty() && m.polygons == 0) failure = "nothing in the level is walkable";
  if (!failure.empty()) {
    setError(error, "navigation build: " + failure);
    return nullptr;
  }
  return mesh;
}

std::vector<uint8_t> NavMesh::serialize() const {
  const dtNavMesh* nav = impl_->nav;
  // Room for the header is left blank and filled in at the end, when the payload's size and
  // checksum are known.
  std::vector<uint8_t> out(kHeaderSize, 0);
  Writer w{out};
  putSettings(w, impl_->settings);
  const dtNavMeshParams* params = nav->getParams();
  // From here on the order must match the reads in deserialize.
  for (int i = 0; i < 3; ++i) w.put(params->orig[i]);
  w.put(params->tileWidth);
  w.put(params->tileHeight);
  w.put(static_cast<int32_t>(params->maxTiles));
  w.put(static_cast<int32_t>(params->maxPolys));
  for (float f : {impl_->boundsMin.x, impl_->boundsMin.y, impl_->boundsMin.z, impl_->boundsMax.x,
                  impl_->boundsMax.y, impl_->boundsMax.z}) {
    w.put(f);
  }
  const NavTerrain& t = impl_->terrain;
  // A mesh without terrain stores 0 and 0, and the reader then expects neither spacing nor
  // heights.
  w.put(static_cast<int32_t>(t.empty() ? 0 : t.columns));
  w.put(static_cast<int32_t>(t.empty() ? 0 : t.rows));
  if (!t.empty()) {
    for (float f : {t.spacingX, t.spacingZ, t.origin.x, t.origin.y, t.origin.z}) w.put(f);
    w.bytes(reinterpret_cast<const uint8_t*>(t.heights.data()), t.heights.size() * sizeof(float));
  }
  // finish counted the slots that have a header; the loop below must write exactly that many
  // tiles, as the reader goes by this number.
  w.put(static_cast<uint32_t>(impl_->tiles));
  for (int i = 0; i < nav->getMaxTiles(); ++i) {
    const dtMeshTile* tile = nav->getTile(i);
    if (!tile || !tile->header || tile->dataSize <= 0) continue;
    w.put(static_cast<uint32_t>(tile->dataSize));
    w.bytes(tile->data, static_cast<size_t>(tile->dataSize));
  }
  // The checksum covers what follows the header, not the header itself.
  const uint64_t payload = out.size() - kHeaderSize;
  const uint64_t sum = fnv1a(out.data() + kHeaderSize, payload);
  std::memcpy(out.data(), kMagic, 4);
  std::memcpy(out.data() + 4, &kFormatVersion, 4);
  std::memcpy(out.data() + 8, &payload, 8);
  std::memcpy(out.data() + 16, &sum, 8);
  return out;
}

std::unique_ptr<NavMesh> NavMesh::deserialize(std::span<const uint8_t> bytes, std::string* error) {
  // Each refusal returns null; the mesh built so far is destroyed with its unique_ptr, together
  // with the tiles it has taken.
  auto fail = [&](const std::string& why) {
    setError(error, "navigation mesh data: " + why);
    return nullptr;
  };
  if (bytes.size() < kHeaderSize) return fail("too short to be a navigation mesh");
  if (std::memcmp(bytes.data(), kMagic, 4) != 0) return fail("not a navigation mesh");
  uint32_t version = 0;
  uint64_t payload = 0, sum = 0;
  std::memcpy(&version, bytes.data() + 4, 4);
  std::memcpy(&payload, bytes.data() + 8, 8);
  std::memcpy(&sum, bytes.data() + 16, 8);
  if (version != kFormatVersion)
    return fail("format version " + std::to_string(version) + ", this build reads " +
                std::to_string(kFormatVersion));
  // The length was checked against the header size above, so the subtraction cannot wrap. This
  // must precede the checksum, which reads payload bytes.
  if (payload != bytes.size() - kHeaderSize)
    return fail("expected " + std::to_string(payload) + " bytes after the header, found " +
                std::to_string(bytes.size() - kHeaderSize));
  if (fnv1a(bytes.data() + kHeaderSize, payload) != sum) return fail("checksum mismatch (damaged)");

  Reader r{bytes.subspan(kHeaderSize)};
  auto mesh = std::unique_ptr<NavMesh>(new NavMesh());
  Impl& m = *mesh->impl_;
  dtNavMeshParams params;
  std::memset(&params, 0, sizeof(params));
  int32_t maxTiles = 0, maxPolys = 0;
  float bounds[6];
  // The chain of ok && stops reading at the first short read, and one test further down reports
  // it.
  bool ok = getSettings(r, m.settings);
  for (float& f : params.orig) ok = ok && r.get(f);
  ok = ok && r.get(params.tileWidth) && r.get(params.tileHeight) && r.get(maxTiles) &&
       r.get(maxPolys);
  for (float& f : bounds) ok = ok && r.get(f);
  NavTerrain terrain;
  int32_t columns = 0, rows = 0;
  ok = ok && r.get(columns) && r.get(rows);
  if (ok && (columns != 0 || rows != 0)) {
    if (columns < 2 || rows < 2 || columns > 65536 || rows > 65536)
      return fail("terrain size out of range");
    terrain.columns = columns;
    terrain.rows = rows;
    ok = r.get(terrain.spacingX) && r.get(terrain.spacingZ) && r.get(terrain.origin.x) &&
         r.get(terrain.origin.y) && r.get(terrain.origin.z);
    const size_t count = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    // Dividing what is left avoids multiplying a count from the file, and the test comes before
    // resize so that a damaged size does not ask for a huge allocation.
    if (!ok || r.left() / sizeof(float) < count) return fail("cut short in its terrain");
    terrain.heights.resize(count);
    std::memcpy(terrain.heights.data(), bytes.data() + kHeaderSize + r.at, count * sizeof(float));
    // The heights were copied directly, so the reader must be moved past them by hand.
    r.at += count * sizeof(float);
    if (!(terrain.spacingX > 0.0f) || !(terrain.spacingZ > 0.0f) || !finite(terrain.origin) ||
        !std::all_of(terrain.heights.begin(), terrain.heights.end(),
                     [](float h) { return std::isfinite(h); }))
      return fail("terrain values out of range");
  }
  uint32_t tileCount = 0;
  ok = ok && r.get(tileCount);
  if (!ok) return fail("cut short in its parameters");
  // The settings are checked before setTerrain derives the snapping tolerance from them.
  if (!checkSettings(m.settings).empty()) return fail("build settings out of range");
  // Positions are turned into tile numbers by (p - orig) / tileWidth: keep both
  // where that stays far inside an int for any point of a level.
  auto within = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
  if (!within(params.orig[0], -1e6f, 1e6f) || !within(params.orig[1], -1e6f, 1e6f) ||
      !within(params.orig[2], -1e6f, 1e6f) || !within(params.tileWidth, 0.01f, 1e6f) ||
      !within(params.tileHeight, 0.01f, 1e6f) || maxTiles <= 0 || maxTiles > (1 << 14) ||
      maxPolys <= 0 || maxPolys > (1 << 21) || tileCount > static_cast<uint32_t>(maxTiles))
    return fail("mesh parameters out of range");
  params.maxTiles = maxTiles;
  params.maxPolys = maxPolys;
  m.boundsMin = {bounds[0], bounds[1], bounds[2]};
  m.boundsMax = {bounds[3], bounds[4], bounds[5]};
  m.setTerrain(std::move(terrain));
  m.nav = dtAllocNavMesh();
  if (!m.nav || dtStatusFailed(m.nav->init(&params))) return fail("mesh parameters refused");
  for (uint32_t i = 0; i < tileCount; ++i) {
    uint32_t size = 0;
    // The size is compared with what is left before checkTile looks at any of the tile's bytes.
    if (!r.get(size) || size > r.left()) return fail("cut short in tile " + std::to_string(i));
    const uint8_t* src = bytes.data() + kHeaderSize + r.at;
    if (std::string why = checkTile(src, size, maxPolys); !why.empty())
      return fail(why + " (tile " + std::to_string(i) + ")");
    // The mesh will release the tile with Detour's own function, so the memory must come from
    // dtAlloc; the copy also makes it independent of the caller's bytes.
    auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    if (!data) return fail("out of memory");
    std::memcpy(data, src, size);
    r.at += size;
    if (dtStatusFailed(
            m.nav->addTile(data, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
      // A refused tile was not taken over by the mesh.
      dtFree(data);
      return fail("tile " + std::to_string(i) + " refused (misplaced or repeated)");
    }
  }
  // Leftover bytes mean that the tile count and the contents disagree.
  if (r.left() != 0) return fail("unexpected bytes after the last tile");
  if (!m.finish()) return fail("could not set up the mesh's queries");
  return mesh;
}

// ---- Queries ---------------------------------------------------------------------------------

namespace {
// Finds the walkable polygon nearest to p within ext on either side of it. ref and out may be used
// only when it returns true.
bool nearest(const NavMesh::Impl& m, Vec3 p, Vec3 ext, dtPolyRef& ref, float* out) {
  const float pos[3] = {p.x, p.y, p.z};
  const float e[3] = {std::fabs(ext.x), std::fabs(ext.y), std::fabs(ext.z)};
  ref = 0;
  if (!finite(p) || !finite(ext)) return false;
  // Detour reports success even when the box holds no polygon and leaves ref at 0, so both are
  // tested.
  return dtStatusSucceed(m.query->findNearestPoly(pos, e, &m.filter, &ref, out)) && ref != 0;
}
Vec3 vec(const float* f) {
  return {f[0], f[1], f[2]};
}
}  // namespace

bool NavMesh::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners, bool* partial) const {
  // Works in two steps: a corridor of polygons from start to goal, then the string pulled tight
  // through it to give the corners. The first corner is the start moved onto the mesh, and on
  // failure the list is empty.
  corners.clear();
  if (partial) *partial = false;
  const Impl& m = *impl_;
  dtPolyRef startRef = 0, endRef = 0;
  float spos[3], epos[3];
  if (!nearest(m, from, kDefaultSearchExtents, startRef, spos) ||
      !nearest(m, to, kDefaultSearchExtents, endRef, epos))
    return false;
  std::vector<dtPolyRef> path(kMaxPathPolys);
  int npath = 0;
  if (dtStatusFailed(m.query->findPath(startRef, endRef, spos, epos, &m.filter, path.data(), &npath,
                                       kMaxPathPolys)) ||
      npath == 0)
    return false;
  // The goal was not reached, so the path leads to the point of the last polygon nearest to it.
  // The result is still true, and a caller that must arrive has to look at partial.
  if (path[static_cast<size_t>(npath - 1)] != endRef) {
    if (partial) *partial = true;
    float closest[3];
    if (dtStatusSucceed(m.query->closestPointOnPoly(path[static_cast<size_t>(npath - 1)], epos,
                                                    closest, nullptr)))
      rcVcopy(epos, closest);
  }
  std::vector<float> straight(3 * kMaxCorners);
  int nstraight = 0;
  if (dtStatusFailed(m.query->findStraightPath(spos, epos, path.data(), npath, straight.data(),
                                               nullptr, nullptr, &nstraight, kMaxCorners, 0)))
    return false;
  corners.reserve(static_cast<size_t>(nstraight));
  for (int i = 0; i < nstraight; ++i)
    corners.push_back(m.onGround(vec(&straight[static_cast<size_t>(3 * i)])));
  return !corners.empty();
}

std::optional<Vec3> NavMesh::nearestPoint(Vec3 p, Vec3 searchExtents) const {
  dtPolyRef ref = 0;
  float out[3];
  // Nothing within the search box gives no value rather than p itself.
  if (!nearest(*impl_, p, searchExtents, ref, out)) return std::nullopt;
  return impl_->onGround(vec(out));
}

std::optional<Vec3> NavMesh::randomPointAround(Vec3 center, float radius, Random& rng) const {
  const Impl& m = *impl_;
  dtPolyRef startRef = 0;
  float c[3];
  // This is the one case without a result; when the draws below fail, the centre's own place on
  // the mesh is returned.
  if (!nearest(m, center, kDefaultSearchExtents, startRef, c)) return std::nullopt;
  // A radius of zero, a negative one or one that is not a number gives the centre without using
  // the generator.
  if (!(radius > 0.0f)) return m.onGround(vec(c));
  // The earlier pointer is put back at the end, so tRandom does not keep the address of a
  // generator that may be gone.
  Random* previous = tRandom;
  tRandom = &rng;
  std::optional<Vec3> found;
  // Two draws a round. The library picks a polygon the circle touches and a
  // point anywhere in it, often outside a small circle; so a point drawn
  // evenly in the disc also counts when a straight walk from the centre
  // reaches it.
  for (int round = 0; round < 16 && !found; ++round) {
    dtPolyRef ref = 0;
    float pt[3];
    if (dtStatusSucceed(m.query->findRandomPointAroundCircle(startRef, c, radius, &m.filter,
                                                             randomUnit, &ref, pt)) &&
        ref != 0) {
      const float dx = pt[0] - c[0], dz = pt[2] - c[2];
      // Drops points of a touched polygon that lie outside the circle.
      if (dx * dx + dz * dz <= radius * radius) {
        found = m.onGround(vec(pt));
        break;
      }
    }
    // The square root spreads the points evenly over the area: a quarter of the draws fall below
    // 0.25 and land within half the radius, which holds a quarter of the disc. Without it they
    // would crowd round the centre.
    const float dist = radius * std::sqrt(rng.value());
    const float angle = rng.range(0.0f, 2.0f * kPi);
    const float end[3] = {c[0] + dist * std::cos(angle), c[1], c[2] + dist * std::sin(angle)};
    float t = 0.0f, normal[3];
    dtPolyRef visited[64];
    int nvisited = 0;
    // Detour sets t to the largest float when the walk meets no wall, so t > 1 means that the end
    // was reached.
    if (dtStatusSucceed(
            m.query->raycast(startRef, c, end, &m.filter, &t, normal, visited, &nvisited, 64)) &&
        t > 1.0f && nvisited > 0) {
      float on[3];
      // The drawn end has the centre's height; the polygon it lies on supplies the real one.
      if (dtStatusSucceed(m.query->closestPointOnPoly(visited[nvisited - 1], end, on, nullptr)))
        found = m.onGround(vec(on));
    }
  }
  tRandom = previous;
  return found ? found : std::optional<Vec3>(m.onGround(vec(c)));
}

std::optional<NavRayHit> NavMesh::raycast(Vec3 from, Vec3 to) const {
  const Impl& m = *impl_;
  dtPolyRef startRef = 0;
  float spos[3];
  if (!nearest(m, from, kDefaultSearchExtents, startRef, spos) || !finite(to)) return std::nullopt;
  // The ray runs along the mesh in the ground plane, so the height of the target plays no part.
  const float epos[3] = {to.x, spos[1], to.z};
  float t = 0.0f, normal[3] = {0, 0, 0};
  dtPolyRef visited[256];
  int nvisited = 0;
  if (dtStatusFailed(
          m.query->raycast(startRef, spos, epos, &m.filter, &t, normal, visited, &nvisited, 256)))
    return std::nullopt;
  NavRayHit hit;
  // Detour's t is the share of the way to the wall: a wall 4 metres along a 10 metre ray gives
  // 0.4, and a free ray gives a huge value that becomes a fraction of 1.
  hit.blocked = t <= 1.0f;
  hit.fraction = hit.blocked ? t : 1.0f;
  float p[3];
  dtVlerp(p, spos, epos, hit.fraction);
  const dtPolyRef last = nvisited > 0 ? visited[nvisited - 1] : startRef;
  float closest[3];
  // Takes the height alone from the polygon, so that the point stays on the ray as seen from
  // above.
  if (dtStatusSucceed(m.query->closestPointOnPoly(last, p, closest, nullptr))) p[1] = closest[1];
  hit.position = m.onGround(vec(p));
  hit.normal = hit.blocked ? vec(normal) : Vec3{};
  return hit;
}

std::optional<float> NavMesh::heightAt(Vec3 p, Vec3 searchExtents) const {
  // The height belongs to the nearest point of the mesh, which beside an edge may lie to the side
  // of p and not straight below it.
  const auto point = nearestPoint(p, searchExtents);
  if (!point) return std::nullopt;
  return point->y;
}

bool NavMesh::isOnMesh(Vec3 p, float horizontalTolerance, float verticalTolerance) const {
  // The raw mesh may be off the ground by up to snapTolerance, so the search reaches further than
  // the caller's limit: 0.5 with a tolerance of 1.5 searches 2.01 metres up and down. The caller's
  // limit is then applied to the point after it is put on the ground.
  const float up = verticalTolerance + impl_->snapTolerance + 0.01f;
  const auto point =
      nearestPoint(p, {horizontalTolerance + 0.01f, up, horizontalTolerance + 0.01f});
  if (!point) return false;
  // The search box is square but the tolerance is a circle: 0.3 off on both axes gives 0.18, more
  // than 0.4 squared = 0.16, so the point is refused.
  const float dx = point->x - p.x, dz = point->z - p.z;
  return dx * dx + dz * dz <= horizontalTolerance * horizontalTolerance &&
         std::fabs(point->y - p.y) <= verticalTolerance;
}

const NavBuildSettings& NavMesh::settings() const {
  return impl_->settings;
}
// Includes the padding added in build: a metre below the lowest ground, and above it room for the
// agent and the tallest prop.
Vec3 NavMesh::boundsMin() const {
  return impl_->boundsMin;
}
Vec3 NavMesh::boundsMax() const {
  return impl_->boundsMax;
}
// Counts the tiles that hold polygons, not the whole grid; places with nothing walkable have no
// tile.
int NavMesh::tileCount() const {
  return impl_->tiles;
}
int NavMesh::polygonCount() const {
  return impl_->polygons;
}

}  // namespace engine
