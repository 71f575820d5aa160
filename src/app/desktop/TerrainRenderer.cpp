/*
 * Turns each heightfield into chunk meshes and draws those in view. Control enters at draw, which
 * calls build when a field is new or its version or pools have changed; that colours the samples
 * and sets the chunks' bounds but makes no mesh. Meshes come from buildLod, per chunk and level,
 * when draw first picks that level, and they stay in the chunk until release. These calls need a
 * current GL context, and init must have supplied the shared instance buffer before the first
 * draw. The static heightAt and normalAt read the heightfields directly and need none of this
 * state.
 */
#include "app/desktop/TerrainRenderer.h"

#include <algorithm>
#include <cmath>

#include "app/desktop/Looks.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/physics/HeightfieldCollider.h"

namespace savanna::desktop {

using engine::Color;
using engine::Vec3;

namespace {

// Does not clamp t, so callers pass 0 to 1; the result's alpha is 1 whatever the inputs hold.
Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// The same cell gives the same value from 0 to 1, so colouring a field again does not move its
// speckle. The arithmetic is unsigned because it is meant to wrap.
float hashNoise(int x, int z) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

// Cells from `start` to `end` (inclusive) every `step`, the last always kept.
std::vector<int> samples(int start, int end, int step) {
  // 0 to 16 by 8 gives 0, 8, 16, while 0 to 13 by 8 gives 0, 8, 13: the last cell may be narrower,
  // but the mesh still reaches the chunk's border.
  std::vector<int> out;
  for (int i = start; i < end; i += step) out.push_back(i);
  out.push_back(end);
  return out;
}

}  // namespace

// Deletes GL objects, so the context they were made in must still be current.
TerrainRenderer::~TerrainRenderer() {
  for (auto& [id, f] : fields_) release(f);
}

void TerrainRenderer::release(Field& f) {
  for (Chunk& c : f.chunks)
    for (Lod& l : c.lods) {
      // A level that was never drawn has no vertex array and nothing to delete.
      if (!l.vao) continue;
      glDeleteVertexArrays(1, &l.vao);
      glDeleteBuffers(1, &l.vbo);
      glDeleteBuffers(1, &l.ibo);
    }
  f.chunks.clear();
}

// Stores the list only; the next draw compares it by value with the one each field was coloured
// with and rebuilds where they differ. Setting an equal list costs no rebuild.
void TerrainRenderer::setPools(std::vector<Pool> pools) {
  pools_ = std::move(pools);
}

// Drops the old meshes first, because their vertices carry the old colours. The colours cover the
// whole field, not one chunk, so that buildLod can read them later for any chunk and level.
void TerrainRenderer::build(Field& f, const engine::HeightfieldCollider& hf) {
  release(f);
  const int cols = hf.columns(), rows = hf.rows();
  const float sx = hf.spacingX(), sz = hf.spacingZ();
  const Vec3 origin = hf.object().transform().position();
  const float lo = hf.minHeight(), hi = hf.maxHeight();
  // Colour by height and slope, with a little noise so wide plains are not flat.
  std::vector<Color>& colour = f.colour;
  colour.assign(static_cast<size_t>(cols * rows), Color{});
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      float h = hf.sample(c, r);
      // The slope comes from the neighbours on both sides, with indices clamped so that border
      // samples do not read outside the grid.
      float dx =
          (hf.sample(std::min(c + 1, cols - 1), r) - hf.sample(std::max(c - 1, 0), r)) / (2 * sx);
      float dz =
          (hf.sample(c, std::min(r + 1, rows - 1)) - hf.sample(c, std::max(r - 1, 0))) / (2 * sz);
      float slope = std::atan(std::sqrt(dx * dx + dz * dz)) * engine::kRad2Deg;
      // A perfectly flat field takes the middle colour, which also avoids dividing by zero.
      float rel = hi > lo ? (h - lo) / (hi - lo) : 0.5f;
      Color col = mix(hexColor(0xB08D45), hexColor(0xC8A95A), rel);
      // The steep tints fade in: the first from 25 to 33 degrees (half at 29), the second over it
      // from 40 to 46 (half at 43).
      if (slope > 25) col = mix(col, hexColor(0x8C6B3A), std::min(1.0f, (slope - 25) / 8));
      if (slope > 40) col = mix(col, hexColor(0x8A8275), std::min(1.0f, (slope - 40) / 6));
      // Dark mud where the ground meets a pool, up to about half a metre
      // above its surface.
      const float wx = origin.x + static_cast<float>(c) * sx,
                  wz = origin.z + static_cast<float>(r) * sz;
      for (const Pool& p : pools_) {
        const float ddx = wx - p.x, ddz = wz - p.z;
        // Compares squares to spare a root; mud can reach 1.6 radii from the pool's centre.
        if (ddx * ddx + ddz * ddz > p.radius * p.radius * 1.6f * 1.6f) continue;
        const float above = origin.y + h - p.surface;
        // Full mud up to 0.16 above the surface, half at 0.36 and none from 0.56; ground below the
        // surface clamps to full.
        col = mix(col, hexColor(0x5C4A32), std::clamp(1.4f - above / 0.4f, 0.0f, 1.0f));
      }
      float n = 0.96f + 0.08f * hashNoise(c, r);
      colour[static_cast<size_t>(r * cols + c)] = {col.r * n, col.g * n, col.b * n, 1};
    }
  // Neighbouring chunks share their border samples: 40 columns give chunks 0 to 16, 16 to 32 and
  // 32 to 39. Stopping at c0 + 1 < cols avoids a last chunk without cells, as 33 columns would
  // otherwise give.
  for (int r0 = 0; r0 + 1 < rows; r0 += kChunkCells)
    for (int c0 = 0; c0 + 1 < cols; c0 += kChunkCells) {
      const int c1 = std::min(c0 + kChunkCells, cols - 1),
                r1 = std::min(r0 + kChunkCells, rows - 1);
      Chunk chunk;
      float cmin = 1e9f, cmax = -1e9f;
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
          cmin = std::min(cmin, hf.sample(c, r));
          cmax = std::max(cmax, hf.sample(c, r));
        }
      // World bounds use the object's position alone, matching the translation-only instance in
      // draw.
      chunk.lo = origin + Vec3{static_cast<float>(c0) * sx, cmin - 1, static_cast<float>(r0) * sz};
      chunk.hi = origin + Vec3{static_cast<float>(c1) * sx, cmax, static_cast<float>(r1) * sz};
      chunk.c0 = c0, chunk.r0 = r0, chunk.c1 = c1, chunk.r1 = r1;
      f.chunks.push_back(chunk);
    }
}

// Vertices are in the heightfield's own frame: first the sampled grid, row by row, then four
// skirts that refer back to the grid's border vertices by index.
void TerrainRenderer::buildLod(const Field& f, Chunk& chunk, int l,
                               const engine::HeightfieldCollider& hf) {
  const int cols = hf.columns();
  const float sx = hf.spacingX(), sz = hf.spacingZ();
  const std::vector<Color>& colour = f.colour;
  const int c0 = chunk.c0, r0 = chunk.r0, c1 = chunk.c1, r1 = chunk.r1;
  const int step = 1 << l;  // 1, 2, 4, 8
  const std::vector<int> xs = samples(c0, c1, step), zs = samples(r0, r1, step);
  const auto nx = static_cast<uint32_t>(xs.size()), nz = static_cast<uint32_t>(zs.size());
  std::vector<float> v;
  std::vector<uint32_t> idx;
  auto vertex = [&](int c, int r, float drop) {
    const Color col = colour[static_cast<size_t>(r * cols + c)];
    // Six floats a vertex, position then colour; skirt relies on this stride.
    v.insert(v.end(), {static_cast<float>(c) * sx, hf.sample(c, r) - drop,
                       static_cast<float>(r) * sz, col.r, col.g, col.b});
  };
  for (int r : zs)
    for (int c : xs) vertex(c, r, 0);
  for (uint32_t j = 0; j + 1 < nz; ++j)
    for (uint32_t i = 0; i + 1 < nx; ++i) {
      // a and b lie on one row, d and e on the next; this winding makes both triangles face up.
      uint32_t a = j * nx + i, b = a + 1, d = a + nx, e = d + 1;
      idx.insert(idx.end(), {a, d, b, b, d, e});
    }
  // Skirts: each edge's vertices again, dropped, joined to the edge so
  // they face out of the chunk.
  const float drop = 0.4f + 0.5f * static_cast<float>(step) * std::max(sx, sz);
  // Coarser levels hang deeper: with spacing 1 the drop is 0.9 at step 1 and 4.4 at step 8. All
  // four edges list their vertices in rising order, so flip reverses the winding for south and
  // east to make them face outwards too.
  auto skirt = [&](const std::vector<uint32_t>& edge, bool flip) {
    auto base = static_cast<uint32_t>(v.size() / 6);
    for (uint32_t k : edge) {
      // p is taken again on each pass because insert may move v's storage; the six values are
      // copied into the list before that happens.
      const float* p = &v[k * 6];
      v.insert(v.end(), {p[0], p[1] - drop, p[2], p[3] * 0.8f, p[4] * 0.8f, p[5] * 0.8f});
    }
    for (uint32_t k = 0; k + 1 < edge.size(); ++k) {
      uint32_t a = edge[k], b = edge[k + 1], c = base + k, d = base + k + 1;
      if (flip)
        idx.insert(idx.end(), {a, b, c, b, d, c});
      else
        idx.insert(idx.end(), {a, c, b, b, c, d});
    }
  };
  std::vector<uint32_t> south, north, west, east;
  for (uint32_t i = 0; i < nx; ++i) {
    south.push_back(i);
    north.push_back((nz - 1) * nx + i);
  }
  for (uint32_t j = 0; j < nz; ++j) {
    west.push_back(j * nx);
    east.push_back(j * nx + nx - 1);
  }
  skirt(south, true);
  skirt(north, false);
  skirt(west, false);
  skirt(east, true);
  Lod& lod = chunk.lods[static_cast<size_t>(l)];
  glGenVertexArrays(1, &lod.vao);
  glGenBuffers(1, &lod.vbo);
  glGenBuffers(1, &lod.ibo);
  glBindVertexArray(lod.vao);
  std::vector<float> flat;
  flatFaces(v, idx, flat, /*faceColours=*/true);
  glBindBuffer(GL_ARRAY_BUFFER, lod.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(flat.size() * sizeof(float)), flat.data(),
               GL_STATIC_DRAW);
  bindMeshAttributes();
  // The index buffer's binding is recorded in the vertex array, so it must be bound while lod.vao
  // is.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, lod.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
               idx.data(), GL_STATIC_DRAW);
  bindInstanceAttributes(instanceVbo_);
  glBindVertexArray(0);
  lod.indexCount = static_cast<GLsizei>(idx.size());
}

void TerrainRenderer::draw(const Fields& fields, const Frustum& frustum, Vec3 eye,
                           float detailRange, look::FrameStats& stats, const Frustum* shadowed,
                           bool inside) {
  for (auto* hf : fields) {
    if (hf->columns() < 2 || hf->rows() < 2) continue;
    Field& f = fields_[hf->object().id()];
    const Vec3 at = hf->object().transform().position();
    // Position is part of the version because the chunks' bounds and the mud are worked out in
    // world coordinates, so a moved field must be built again. A 33 by 33 field at x 10, z 0 gives
    // 1089 * 31 + 33 + 70 = 33862.
    size_t version = hf->heights().size() * 31 + static_cast<size_t>(hf->columns()) +
                     static_cast<size_t>(std::abs(at.x * 7 + at.z * 13));
    if (f.chunks.empty() || f.version != version || f.pools != pools_) {
      build(f, *hf);
      f.version = version;
      f.pools = pools_;
    }
    near_.clear();
    for (Chunk& c : f.chunks) {
      if (!frustum.boxVisible(c.lo, c.hi)) continue;
      // Two calls with the same frusta, one with `inside` true and one false, draw each visible
      // chunk exactly once between them.
      if (shadowed && shadowed->boxVisible(c.lo, c.hi) != inside) continue;
      Vec3 mid = (c.lo + c.hi) * 0.5f;
      // Horizontal distance to the chunk's box rather than its centre: zero when the eye is over
      // the chunk, so the ground underfoot gets full detail.
      float dx = std::max(0.0f, std::abs(eye.x - mid.x) - (c.hi.x - c.lo.x) * 0.5f);
      float dz = std::max(0.0f, std::abs(eye.z - mid.z) - (c.hi.z - c.lo.z) * 0.5f);
      // The pointers hold for this field's pass: build has already run, and buildLod fills a chunk
      // without resizing the list.
      near_.push_back({std::sqrt(dx * dx + dz * dz), &c});
    }
    if (near_.empty()) continue;
    // Nearest first, so hills hide what lies behind them before it is shaded.
    std::sort(near_.begin(), near_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // One instance: the chunks are built in the heightfield's frame.
    GLfloat inst[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    inst[12] = at.x;
    inst[13] = at.y;
    inst[14] = at.z;
    // Each field overwrites the one shared instance, so this upload must come before its draw
    // calls.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof inst, inst, GL_STREAM_DRAW);
    // With a detailRange of 40, level 0 is used below 40, level 1 below 100, level 2 below 200 and
    // level 3 beyond.
    for (const auto& [d, c] : near_) {
      // Cells that stay a few pixels tall on screen: a far cell is seen
      // nearly edge on, so many small ones cost much and show nothing more.
      int l = d < detailRange ? 0 : d < detailRange * 2.5f ? 1 : d < detailRange * 5 ? 2 : 3;
      // Each level of a chunk is made the first time it is drawn.
      if (!c->lods[static_cast<size_t>(l)].vao) buildLod(f, *c, l, *hf);
      const Lod& lod = c->lods[static_cast<size_t>(l)];
      glBindVertexArray(lod.vao);
      glDrawElementsInstanced(GL_TRIANGLES, lod.indexCount, GL_UNSIGNED_INT, nullptr, 1);
      stats.add(look::Pass::Terrain, lod.indexCount / 3);
    }
  }
  glBindVertexArray(0);
}

float TerrainRenderer::heightAt(const Fields& fields, float x, float z, float fallback) {
  for (auto* hf : fields) {
    const Vec3 o = hf->object().transform().position();
    float fx = (x - o.x) / hf->spacingX(), fz = (z - o.z) / hf->spacingZ();
    if (fx < 0 || fz < 0 || fx > static_cast<float>(hf->columns() - 1) ||
        fz > static_cast<float>(hf->rows() - 1))
      continue;
    int c = static_cast<int>(fx), r = static_cast<int>(fz);
    float tx = fx - static_cast<float>(c), tz = fz - static_cast<float>(r);
    float h00 = hf->sample(c, r), h10 = hf->sample(c + 1, r), h01 = hf->sample(c, r + 1),
          h11 = hf->sample(c + 1, r + 1);
    return o.y + (h00 * (1 - tx) + h10 * tx) * (1 - tz) + (h01 * (1 - tx) + h11 * tx) * tz;
  }
  return fallback;
}

Vec3 TerrainRenderer::normalAt(const Fields& fields, float x, float z) {
  for (auto* hf : fields) {
    const Vec3 origin = hf->object().transform().position();
    const float gx = (x - origin.x) / hf->spacingX(), gz = (z - origin.z) / hf->spacingZ();
    // floor, not a plain cast, since the point is not yet known to be inside: -0.3 must become -1
    // and be rejected, where a cast would give 0.
    const int c = static_cast<int>(std::floor(gx)), r = static_cast<int>(std::floor(gz));
    if (c < 0 || r < 0 || c + 1 >= hf->columns() || r + 1 >= hf->rows()) continue;
    // Averages the rise along the cell's two opposite edges, so the normal is constant within a
    // cell and may jump between cells.
    const float dx = (hf->sample(c + 1, r) - hf->sample(c, r) + hf->sample(c + 1, r + 1) -
                      hf->sample(c, r + 1)) /
                     (2 * hf->spacingX());
    const float dz = (hf->sample(c, r + 1) - hf->sample(c, r) + hf->sample(c + 1, r + 1) -
                      hf->sample(c + 1, r)) /
                     (2 * hf->spacingZ());
    return Vec3{-dx, 1, -dz}.normalized();
  }
  return Vec3::up();
}

}  // namespace savanna::desktop
