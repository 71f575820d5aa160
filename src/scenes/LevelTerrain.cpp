/*
 * Computes a level's ground from its content and keeps the results. makeGround works in a fixed
 * order: water beds, then the height grid, then the props, which read the finished heights.
 * groundFor shares one such ground per terrain hash, and navMeshFor builds a mesh from it or
 * restores one from baked bytes in memory or on disk. Two mutexes guard the static caches;
 * navMeshFor holds the bake lock while groundFor takes the ground lock, so code under the ground
 * lock must not ask for a mesh.
 */
#include "scenes/LevelTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/Noise.h"
#include "platform/core/Random.h"
#include "platform/store/PrivateFiles.h"

namespace savanna::scenes {

namespace {

using engine::Vec2;
using engine::Vec3;

// Also works with edge0 above edge1, which reverses the ramp; the water basins rely on this.
float smoothstep(float edge0, float edge1, float x) {
  float t = engine::clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3.0f - 2.0f * t);
}

float distance(Vec2 a, Vec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Seeded fractal noise in [0, 1].
class GroundNoise {
 public:
  // The seed only picks an offset into the noise, so equal seeds give equal ground. The terrain is
  // held by reference and must outlive this object.
  explicit GroundNoise(const content::Terrain& t) : t_(t) {
    engine::Random r(t.seed * 2654435761ull + 17);
    ox_ = r.range(0.0f, 4096.0f);
    oz_ = r.range(0.0f, 4096.0f);
  }
  [[nodiscard]] float at(float x, float z) const {
    float sum = 0.0f, weight = 0.0f, amp = 1.0f, freq = t_.noiseScale;
    for (int o = 0; o < t_.octaves; ++o) {
      sum += engine::perlinNoise((x + ox_) * freq, (z + oz_) * freq) * amp;
      weight += amp;
      amp *= 0.5f;
      freq *= 2.0f;
    }
    // Dividing by the summed amplitudes keeps the range whatever the octave count: three octaves
    // weigh 1 + 0.5 + 0.25 = 1.75.
    return sum / weight;
  }

 private:
  const content::Terrain& t_;
  float ox_ = 0.0f, oz_ = 0.0f;
};

std::shared_ptr<LevelGround> makeGround(const content::Level& level) {
  const content::Terrain& t = level.terrain;
  auto g = std::make_shared<LevelGround>();
  g->spacing = t.spacing;
  // One more sample than there are steps: a size of 100 at spacing 2 gives 51. A remainder smaller
  // than one step is cut off.
  g->columns = static_cast<int>(std::floor(t.size.x / t.spacing)) + 1;
  g->rows = static_cast<int>(std::floor(t.size.y / t.spacing)) + 1;
  // Centres the grid on the world origin, using the span the samples really cover.
  g->origin = {-0.5f * t.spacing * static_cast<float>(g->columns - 1), 0.0f,
               -0.5f * t.spacing * static_cast<float>(g->rows - 1)};
  GroundNoise noise(t);
  float span = t.maxHeight - t.minHeight;
  auto base = [&](Vec2 p) { return t.minHeight + span * noise.at(p.x, p.y); };

  // Water sinks a basin below the ground at its centre; rock rises in a dome.
  std::vector<float> bed;
  for (const content::WaterArea& w : t.water) {
    // The rim is the plain noise height at the centre, taken before other basins or rocks change
    // it.
    float rim = base(w.center);
    bed.push_back(rim - w.depth);
    g->water.push_back(w);
  }
  // Each pool fills its basin to a little over half its depth.
  for (size_t i = 0; i < t.water.size(); ++i)
    g->waterSurface.push_back(bed[i] + 0.6f * t.water[i].depth);

  g->heights.resize(static_cast<size_t>(g->columns) * static_cast<size_t>(g->rows));
  for (int r = 0; r < g->rows; ++r) {
    for (int c = 0; c < g->columns; ++c) {
      Vec2 p{g->origin.x + static_cast<float>(c) * t.spacing,
             g->origin.z + static_cast<float>(r) * t.spacing};
      float h = base(p);
      for (size_t i = 0; i < t.water.size(); ++i) {
        const content::WaterArea& w = t.water[i];
        // For a radius of 10, k is 1 within 7 of the centre, where the ground is flat at the bed,
        // and falls to 0 at 12.5.
        float k = smoothstep(w.radius * 1.25f, w.radius * 0.7f, distance(p, w.center));
        h = h + (bed[i] - h) * k;
      }
      for (const content::RockArea& a : t.rocks) {
        float d = distance(p, a.center) / a.radius;
        if (d < 1.0f) {
          // Squaring the dome makes it meet the ground smoothly at the radius: halfway out it is
          // 0.75, so the rock has 0.5625 of its height before the noise factor.
          float dome = (1.0f - d * d);
          h += a.height * dome * dome * (0.8f + 0.4f * noise.at(p.x * 3.0f, p.y * 3.0f));
        }
      }
      g->heights[static_cast<size_t>(r) * static_cast<size_t>(g->columns) +
                 static_cast<size_t>(c)] = h;
    }
  }

  // Props, scattered from the seed, clear of water, rock tops, the start and
  // every spawn and hunter point.
  std::vector<Vec2> keepClear{level.start};
  for (const content::SpawnPoint& s : level.spawns) keepClear.push_back(s.position);
  for (const content::HunterPlacement& h : level.hunters) keepClear.push_back(h.position);
  // The layout depends on the order of the draws from this generator. Adding, removing or
  // reordering a draw moves the props that follow on existing levels.
  engine::Random rng(static_cast<uint64_t>(t.seed) * 7919ull + 3);
  float hx = t.size.x * 0.5f - 3.0f, hz = t.size.y * 0.5f - 3.0f;
  auto freeAt = [&](Vec2 p, float radius) {
    if (distance(p, level.start) < 8.0f) return false;
    for (Vec2 k : keepClear) {
      if (distance(p, k) < 3.0f + radius) return false;
    }
    for (const content::WaterArea& w : t.water) {
      if (distance(p, w.center) < w.radius * 1.25f + radius + 1.0f) return false;
    }
    // Rock slopes beyond 0.6 of the radius may still carry props.
    for (const content::RockArea& a : t.rocks) {
      if (distance(p, a.center) < a.radius * 0.6f) return false;
    }
    for (const PropInstance& q : g->props) {
      if (distance(p, {q.position.x, q.position.z}) < q.radius + radius + 1.0f) return false;
    }
    return true;
  };
  auto scatter = [&](PropKind kind, int count) {
    for (int i = 0; i < count; ++i) {
      // A prop that finds no free place in 24 tries is dropped, so count is an upper limit.
      for (int attempt = 0; attempt < 24; ++attempt) {
        Vec2 p{rng.range(-hx, hx), rng.range(-hz, hz)};
        float scale = rng.range(0.7f, 1.3f);
        float yaw = rng.range(0.0f, 360.0f);
        PropInstance prop;
        prop.kind = kind;
        prop.scale = scale;
        prop.yaw = yaw;
        switch (kind) {
          case PropKind::Tree:
            prop.radius = 0.3f * scale;
            prop.height = 5.0f * scale;
            break;
          case PropKind::Boulder:
            prop.radius = 0.9f * scale;
            prop.height = 1.1f * scale;
            break;
          case PropKind::Bush:
            prop.radius = 0.7f * scale;
            prop.height = 1.0f * scale;
            break;
        }
        if (!freeAt(p, prop.radius)) continue;
        prop.position = g->groundPoint(p);
        g->props.push_back(prop);
        break;
      }
    }
  };
  // Each kind must fit around those already placed, so this order also shapes the layout.
  scatter(PropKind::Boulder, t.boulders);
  scatter(PropKind::Tree, t.trees);
  scatter(PropKind::Bush, t.bushes);
  return g;
}

// Callers must hold groundMutex while they use the returned map.
std::map<uint64_t, std::shared_ptr<const LevelGround>>& groundCache() {
  static std::map<uint64_t, std::shared_ptr<const LevelGround>> cache;
  return cache;
}

std::map<uint64_t, std::shared_ptr<const std::vector<uint8_t>>>& bakedCache() {
  static std::map<uint64_t, std::shared_ptr<const std::vector<uint8_t>>> cache;
  return cache;
}

// The caches are filled from a load's worker thread (the bake) as well as the
// main thread: one lock for the grounds, one for the baked meshes.
std::mutex& groundMutex() {
  static std::mutex m;
  return m;
}

std::mutex& bakeMutex() {
  static std::mutex m;
  return m;
}

// Guarded by bakeMutex, like the baked cache.
std::filesystem::path& cacheDirectory() {
  static std::filesystem::path dir;
  return dir;
}

std::filesystem::path bakedFile(uint64_t hash) {
  char name[40];
  std::snprintf(name, sizeof name, "nav-%016llx.bin", static_cast<unsigned long long>(hash));
  return cacheDirectory() / name;
}

}  // namespace

float LevelGround::heightAt(Vec2 xz) const {
  if (columns < 2 || rows < 2) return 0.0f;
  float fx = std::clamp((xz.x - origin.x) / spacing, 0.0f, static_cast<float>(columns - 1));
  float fz = std::clamp((xz.y - origin.z) / spacing, 0.0f, static_cast<float>(rows - 1));
  // Stopping at columns - 2 keeps c + 1 inside the grid: with 51 columns the far edge gives fx =
  // 50, c = 49 and tx = 1, which reads the last sample exactly.
  int c = std::min(static_cast<int>(fx), columns - 2);
  int r = std::min(static_cast<int>(fz), rows - 2);
  float tx = fx - static_cast<float>(c), tz = fz - static_cast<float>(r);
  auto at = [&](int cc, int rr) {
    return heights[static_cast<size_t>(rr) * static_cast<size_t>(columns) +
                   static_cast<size_t>(cc)];
  };
  float a = at(c, r) + (at(c + 1, r) - at(c, r)) * tx;
  float b = at(c, r + 1) + (at(c + 1, r + 1) - at(c, r + 1)) * tx;
  return a + (b - a) * tz;
}

// Rocks need no entry of their own, as they are already in the heights. Props become cylinders,
// and water is blocked out to its full radius.
engine::NavGeometry LevelGround::navGeometry() const {
  engine::NavGeometry g;
  g.terrain.columns = columns;
  g.terrain.rows = rows;
  g.terrain.spacingX = g.terrain.spacingZ = spacing;
  g.terrain.origin = origin;
  g.terrain.heights = heights;
  for (const PropInstance& p : props) {
    g.cylinders.push_back({p.position, p.radius, p.height});
  }
  for (const content::WaterArea& w : water) {
    engine::NavBlockedCircle c;
    c.centerXZ = w.center;
    c.radius = w.radius;
    g.blockedCircles.push_back(c);
  }
  return g;
}

std::shared_ptr<const LevelGround> groundFor(const content::Level& level) {
  // Held while the ground is made, so a second thread waits for the result and does not make it
  // again.
  std::lock_guard lock(groundMutex());
  auto& cache = groundCache();
  auto it = cache.find(level.terrainHash);
  if (it != cache.end()) return it->second;
  auto g = makeGround(level);
  cache.emplace(level.terrainHash, g);
  return g;
}

engine::NavBuildSettings levelNavSettings() {
  engine::NavBuildSettings s;
  s.cellSize = 0.5f;
  s.cellHeight = 0.2f;
  s.agentRadius = 0.5f;
  s.agentHeight = 1.6f;
  s.agentMaxClimb = 0.6f;
  s.agentMaxSlope = 40.0f;
  s.tileSize = 128;
  return s;
}

// Each call returns a mesh of its own, since the cache holds bytes and not meshes. The lock covers
// the whole build, so concurrent callers take turns.
std::unique_ptr<engine::NavMesh> navMeshFor(const content::Level& level, std::string* error) {
  std::lock_guard lock(bakeMutex());
  auto& cache = bakedCache();
  auto it = cache.find(level.terrainHash);
  if (it == cache.end() && !cacheDirectory().empty()) {
    std::ifstream in(bakedFile(level.terrainHash), std::ios::binary);
    if (in) {
      auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                          std::istreambuf_iterator<char>());
      // A damaged file is ignored and rebuilt below.
      if (engine::NavMesh::deserialize(*bytes)) {
        it = cache.emplace(level.terrainHash, std::move(bytes)).first;
      }
    }
  }
  if (it != cache.end()) {
    if (auto mesh = engine::NavMesh::deserialize(*it->second, error)) return mesh;
    // Bytes that no longer load are dropped, and the mesh is built afresh below.
    cache.erase(it);
  }
  auto mesh = engine::NavMesh::build(groundFor(level)->navGeometry(), levelNavSettings(), error);
  // A failed build is not cached, so the next call tries again.
  if (!mesh) return nullptr;
  auto bytes = std::make_shared<const std::vector<uint8_t>>(mesh->serialize());
  cache.emplace(level.terrainHash, bytes);
  if (!cacheDirectory().empty()) {
    // Private like the data folder; a cache that cannot be written is rebuilt next time.
    std::string why;
    if (!engine::makePrivateDirectories(cacheDirectory(), why) ||
        !engine::writePrivateFile(bakedFile(level.terrainHash), *bytes, why)) {
      engine::Log::warning("navigation cache: " + why);
    }
  }
  return mesh;
}

// Meshes already in memory are not written to the new folder; only later builds are.
void setNavCacheDirectory(std::filesystem::path dir) {
  std::lock_guard lock(bakeMutex());
  cacheDirectory() = std::move(dir);
}

void clearLevelCaches() {
  // Takes both locks together without risk of deadlock against navMeshFor. Grounds still held by
  // callers stay alive, and baked files on disk remain.
  std::scoped_lock lock(groundMutex(), bakeMutex());
  groundCache().clear();
  bakedCache().clear();
}

}  // namespace savanna::scenes
