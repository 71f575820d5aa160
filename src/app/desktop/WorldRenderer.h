// Draws the 3D world of the current scene from the main camera: sky, terrain
// from every heightfield, props, creatures and player characters as low-poly
// models, blob shadows and distance fog. Repeated meshes are drawn instanced:
// one draw call per primitive per frame.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/desktop/CreatureRenderer.h"
#include "app/desktop/Gl.h"
#include "app/desktop/Looks.h"

namespace engine {
class Engine;
class HeightfieldCollider;
class Object;
}  // namespace engine

namespace savanna::desktop {

class WorldRenderer {
 public:
  WorldRenderer() = default;
  ~WorldRenderer();
  WorldRenderer(const WorldRenderer&) = delete;
  WorldRenderer& operator=(const WorldRenderer&) = delete;

  // Compiles the shaders and makes the primitive meshes; false with `error`.
  bool init(std::string& error);
  // Draws the world into the current framebuffer of `width` × `height` pixels.
  // With no main camera only the sky is drawn.
  void draw(engine::Engine& engine, int width, int height, double time);
  // Instances drawn in the last frame (for the frame-time overlay).
  [[nodiscard]] size_t lastInstances() const { return lastInstances_; }
  [[nodiscard]] int lastDrawCalls() const { return lastDrawCalls_; }

 private:
  struct Instance {
    Mat4 model;
    float color[4];
  };
  struct Mesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    std::vector<Instance> instances;
  };
  enum Prim { kBox, kCylinder, kCone, kSphere, kDisc, kPrimCount };
  struct Terrain {
    uint64_t objectId = 0;
    size_t version = 0;
    Mesh mesh;
  };
  void makeMesh(Mesh& mesh, const std::vector<float>& vertices,
                const std::vector<uint32_t>& indices);
  void add(Prim p, const Mat4& model, engine::Color c);
  void addProp(engine::Object& o, PropKind kind, const engine::Vec3& base, engine::Vec3 size);
  Terrain& terrainFor(const engine::HeightfieldCollider& hf);
  void flush(Mesh& mesh);

  GLuint meshProgram_ = 0, skyProgram_ = 0;
  GLuint skyVao_ = 0;
  GLuint instanceVbo_ = 0;
  Mesh prims_[kPrimCount];
  std::vector<Instance> shadows_;
  std::unordered_map<uint64_t, Terrain> terrains_;
  CreatureRenderer creatures_;
  size_t lastInstances_ = 0;
  int lastDrawCalls_ = 0;
};

}  // namespace savanna::desktop
