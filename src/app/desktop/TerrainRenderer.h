// Terrain from every heightfield, in square chunks: each chunk is culled
// against the view and drawn at one of three levels of detail by distance,
// with skirts along its edges so neighbours at different detail leave no gap.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "app/desktop/Gl.h"
#include "app/look/FrameStats.h"

namespace engine {
class Engine;
class HeightfieldCollider;
}  // namespace engine

namespace savanna::desktop {

class TerrainRenderer {
 public:
  static constexpr int kChunkCells = 32;
  static constexpr int kLods = 3;

  TerrainRenderer() = default;
  ~TerrainRenderer();
  TerrainRenderer(const TerrainRenderer&) = delete;
  TerrainRenderer& operator=(const TerrainRenderer&) = delete;

  // `instanceVbo` is the buffer the mesh program reads its per-instance
  // attributes from; the terrain writes one identity instance into it.
  void init(GLuint instanceVbo) { instanceVbo_ = instanceVbo; }
  // Draws the chunks of every heightfield in `frustum` with the bound program;
  // chunks nearer than `detailRange` at full detail.
  void draw(engine::Engine& engine, const Frustum& frustum, engine::Vec3 eye, float detailRange,
            look::FrameStats& stats);
  // The ground's height under (x, z) over every heightfield, or `fallback`.
  [[nodiscard]] static float heightAt(engine::Engine& engine, float x, float z, float fallback);

 private:
  struct Lod {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
  };
  struct Chunk {
    engine::Vec3 lo, hi;  // world bounds
    std::array<Lod, kLods> lods;
  };
  struct Field {
    size_t version = 0;
    std::vector<Chunk> chunks;
  };
  void build(Field& f, const engine::HeightfieldCollider& hf);
  void release(Field& f);

  GLuint instanceVbo_ = 0;
  std::unordered_map<uint64_t, Field> fields_;
};

}  // namespace savanna::desktop
