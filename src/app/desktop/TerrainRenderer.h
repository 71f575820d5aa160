// Terrain from every heightfield, in square chunks: each chunk is culled
// against the view and drawn at one of four levels of detail by distance,
// with skirts along its edges so neighbours at different detail leave no gap.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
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
  static constexpr int kChunkCells = 16;
  static constexpr int kLods = 4;
  // The scene's heightfields, found once a frame.
  using Fields = std::vector<engine::HeightfieldCollider*>;
  // A pool of water: its centre, radius and surface height, in the world.
  struct Pool {
    float x, z, radius, surface;
    bool operator==(const Pool&) const = default;
  };

  TerrainRenderer() = default;
  ~TerrainRenderer();
  TerrainRenderer(const TerrainRenderer&) = delete;
  TerrainRenderer& operator=(const TerrainRenderer&) = delete;

  // `instanceVbo` is the buffer the mesh program reads its per-instance
  // attributes from; the terrain writes one identity instance into it.
  void init(GLuint instanceVbo) { instanceVbo_ = instanceVbo; }
  // The pools lying on the ground: the ground at their edges is coloured as
  // mud. A change of pools colours the ground again.
  void setPools(std::vector<Pool> pools);
  // Draws the chunks of every heightfield in `frustum` with the bound program,
  // nearest first; chunks nearer than `detailRange` at full detail, then every
  // other, fourth and eighth sample as they get farther. With
  // `shadowed`, only the chunks inside it (`inside`) or only those outside.
  void draw(const Fields& fields, const Frustum& frustum, engine::Vec3 eye, float detailRange,
            look::FrameStats& stats, const Frustum* shadowed = nullptr, bool inside = true);
  // The ground's height under (x, z) over `fields`, or `fallback`.
  [[nodiscard]] static float heightAt(const Fields& fields, float x, float z, float fallback);
  // The ground's normal under (x, z), the slope of the cell there (up off the fields).
  [[nodiscard]] static engine::Vec3 normalAt(const Fields& fields, float x, float z);

 private:
  struct Lod {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
  };
  struct Chunk {
    engine::Vec3 lo, hi;          // world bounds
    int c0, r0, c1, r1;           // the cells it spans
    std::array<Lod, kLods> lods;  // made as they are first drawn
  };
  struct Field {
    size_t version = 0;
    std::vector<Pool> pools;  // those it was coloured with
    std::vector<Chunk> chunks;
    std::vector<engine::Color> colour;  // per sample
  };
  // The chunks' bounds and the ground's colours; the meshes come later.
  void build(Field& f, const engine::HeightfieldCollider& hf);
  void buildLod(const Field& f, Chunk& chunk, int lod, const engine::HeightfieldCollider& hf);
  void release(Field& f);

  GLuint instanceVbo_ = 0;
  std::vector<Pool> pools_;
  std::vector<std::pair<float, Chunk*>> near_;  // distance, chunk
  std::unordered_map<uint64_t, Field> fields_;
};

}  // namespace savanna::desktop
