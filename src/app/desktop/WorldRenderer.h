// Draws the 3D world of the current scene from the main camera: a shadow map
// from the sun, terrain in culled chunks, props, creatures and player
// characters as low-poly models, grass near the camera, water, the sky with
// its clouds, and the fight's effects, with distance fog. Repeated meshes are
// drawn instanced: one draw call per primitive per pass.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/desktop/CreatureRenderer.h"
#include "app/desktop/Gl.h"
#include "app/desktop/Looks.h"
#include "app/desktop/TerrainRenderer.h"
#include "app/look/FightEffects.h"
#include "app/look/FrameStats.h"
#include "app/look/Quality.h"

namespace engine {
class Engine;
class HeightfieldCollider;
class Object;
}  // namespace engine

namespace savanna::desktop {

class EffectsRenderer;
class SkyRenderer;

class WorldRenderer {
 public:
  WorldRenderer();
  ~WorldRenderer();
  WorldRenderer(const WorldRenderer&) = delete;
  WorldRenderer& operator=(const WorldRenderer&) = delete;

  // Compiles every shader variant and makes the meshes; false with `error`.
  bool init(std::string& error, look::Quality quality = look::Quality::High);
  // Draws each program once in every state it is drawn in, so the driver
  // compiles its variants now rather than in the first frame that needs them.
  void warmUp();
  // The median milliseconds of a few frames of a made-up busy scene at the
  // high preset, at `width` × `height` (for picking a preset at first start).
  double probe(int width, int height);
  // Draws the world into the current framebuffer of `width` × `height` pixels.
  // With no main camera only the sky is drawn.
  void draw(engine::Engine& engine, int width, int height, double time);
  // Called with the view's size once its depth is cleared, before anything
  // of the world is drawn: the UI marks there what it will hide.
  void setOccluders(std::function<void(int, int)> mark) { occluders_ = std::move(mark); }
  // A frame in which the world is wholly hidden (behind the UI): nothing is
  // drawn and the counts are cleared.
  void skip(double time);
  // Instances drawn in the last frame (for the frame-time overlay).
  [[nodiscard]] size_t lastInstances() const { return lastInstances_; }
  [[nodiscard]] int lastDrawCalls() const { return lastDrawCalls_; }
  // Triangles and draw calls of the last frame by pass (the UI's included).
  [[nodiscard]] const look::FrameStats& stats() const { return stats_; }
  look::FrameStats& stats() { return stats_; }
  [[nodiscard]] look::Quality quality() const { return quality_; }
  [[nodiscard]] look::FightEffects& effects() { return effects_; }

  // Where a frame's time goes, for finding what to make cheaper: with
  // SAVANNA_PASS_TIMES set, the GL queue is finished after each part of the
  // frame and the wall time of each part added up here; SAVANNA_SKIP_PASSES
  // (a comma list of part names) leaves parts out.
  enum Part {
    kPartGather,
    kPartShadow,
    kPartClear,
    kPartOpaque,
    kPartTerrain,
    kPartGrass,
    kPartWater,
    kPartSky,
    kPartBlended,
    kPartEffects,
    kPartCount
  };
  [[nodiscard]] static const char* partName(int part);
  [[nodiscard]] bool timingParts() const { return timeParts_; }
  [[nodiscard]] bool skipping(Part p) const { return (skip_ >> p) & 1u; }
  [[nodiscard]] const double* partMs() const { return partMs_; }
  // Pixels that passed the depth test in each part (while timing).
  [[nodiscard]] const double* partPixels() const { return partPixels_; }

  // The camera's view-projection of the last frame, and the sun's direction
  // (toward the sun), for tests that look for what should be on screen.
  [[nodiscard]] const Mat4& lastViewProj() const { return viewProj_; }
  [[nodiscard]] static engine::Vec3 sunDirection();

 private:
  struct Instance {
    Mat4 model;
    float color[4];
  };
  struct Mesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    engine::Vec3 centre;  // of the unit mesh's bounding sphere
    float radius = 0.87f;
  };
  enum Prim { kBox, kCylinder, kCone, kSphere, kDisc, kClump, kTuft, kPrimCount };
  // Instances of each primitive, by what they are.
  struct Batch {
    std::vector<Instance> of[kPrimCount];
    void clear() {
      for (auto& v : of) v.clear();
    }
  };
  // kLitFar: lit, for what lies outside the shadow map.
  enum Program { kLit, kGrass, kWater, kUnlit, kDepth, kLitFar, kProgramCount };
  // How a figure or a vehicle has been moving, for its dust and its wheels.
  struct Motion {
    engine::Vec3 last;
    float speed = 0;
    float phase = 0;  // distance covered (vehicles) or stride phase (figures)
    float fall = 0;   // downward speed in the last frame
    float yaw = 0;    // degrees, last frame (vehicles)
    float steer = 0;  // the front wheels' angle, degrees (vehicles)
    uint64_t seenFrame = 0;
    // Takes this frame's position: how far it moved since the last frame (nothing
    // after a gap), with `speed` easing toward the distance covered on the flat.
    engine::Vec3 follow(engine::Vec3 at, float dt, uint64_t frame, float rate);
  };

  // From position and colour vertices (6 floats each) and their triangles.
  void makeMesh(Mesh& mesh, const std::vector<float>& corners,
                const std::vector<uint32_t>& triangles, bool faceColours);
  void add(Prim p, const Mat4& model, engine::Color c);
  // The safari jeep's body, seats and trim around the model matrix `m`
  // (its wheels turn and are drawn apart).
  void addJeepBody(const Mat4& m);
  // At the lowest quality, which has no shadow map: a dark blob on the ground
  // where the sun casts the shadow of a mass `height` up and `radius` wide.
  void blobUnder(engine::Vec3 base, float height, float radius);
  void addProp(engine::Object& o, PropKind kind, const engine::Vec3& base, engine::Vec3 size);
  void addGrass(engine::Vec3 eye, engine::Vec3 forward);
  void addClouds(engine::Vec3 eye);
  // Whether a point of the ground lies on a road tile drawn this frame (no grass there).
  [[nodiscard]] bool onRoad(float x, float z) const;
  [[nodiscard]] static bool inside(const Instance& in, const Mesh& mesh, const Frustum& frustum);
  // Moves the instances of `batch` wholly outside `region` into `outside`.
  void splitOff(Batch& batch, Batch& outside, const Frustum& region);
  // Draws a batch's instances inside `frustum` with the bound program.
  void flush(Batch& batch, const Frustum& frustum, look::Pass pass, bool keep = false);
  // The creatures and player characters, into the shadow map or the view.
  void drawCreatures(bool depthOnly, const Frustum& frustum);
  // Dust where a figure's feet come down at a run and where it lands from a fall.
  void dustUnder(engine::Object& o, const engine::Vec3& feet, float dt, uint64_t frame);
  void useProgram(Program p);
  void setCommonUniforms(Program p);
  void renderShadowMap(const Mat4& lightViewProj, const Frustum& lightFrustum);
  void setupShadowMap();
  // Closes the part of the frame that ran since the last call.
  void endPart(Part p);

  GLuint programs_[kProgramCount] = {};
  GLuint instanceVbo_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  Mesh prims_[kPrimCount];
  Batch props_, grass_, water_, unlit_, blobs_, unshadowed_;
  CreatureRenderer figures_;
  struct Road {
    engine::Vec3 centre;
    engine::Quat rotation;
    engine::Vec3 half;
  };
  std::vector<Road> roads_;  // this frame's road tiles
  Batch* target_ = &props_;
  std::unordered_map<uint64_t, Motion> motion_;
  std::unique_ptr<TerrainRenderer> terrain_;
  std::vector<engine::HeightfieldCollider*> fields_;  // this frame's
  std::vector<TerrainRenderer::Pool> pools_;          // this frame's
  std::unique_ptr<SkyRenderer> sky_;
  std::unique_ptr<EffectsRenderer> fx_;
  look::FightEffects effects_;
  look::QualityPreset preset_;
  look::Quality quality_ = look::Quality::High;
  std::vector<Instance> visible_;
  Mat4 viewProj_, lightViewProj_;
  int shadowAge_ = 0;  // frames since the shadow map was drawn; 0 before it ever was
  engine::Vec3 eye_;
  double lastTime_ = 0;
  float time_ = 0;
  size_t lastInstances_ = 0;
  int lastDrawCalls_ = 0;
  look::FrameStats stats_;
  std::function<void(int, int)> occluders_;
  bool timeParts_ = false;
  uint32_t skip_ = 0;
  double partMs_[kPartCount] = {};
  double partPixels_[kPartCount] = {};
  GLuint pixelQuery_ = 0;
  double partClock_ = 0;
};

}  // namespace savanna::desktop
