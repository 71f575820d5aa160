// Draws the scene's creatures and player characters: each kind's skinned mesh
// built once from its look, posed every frame from what its engine objects
// say (speed, turn rate, the creature's state and animation flags, attacks,
// hits and death), skinned on the GPU from a bone palette per instance and
// drawn instanced, one draw per kind. A depth-only pass serves a shadow map.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/desktop/Gl.h"
#include "app/look/CreatureMesh.h"
#include "app/look/CreaturePose.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace savanna::desktop {

struct LightParams {
  engine::Vec3 eye;
  engine::Vec3 sunDir{0, 1, 0};  // toward the sun
  engine::Color sun{1, 0.886f, 0.69f, 1};
  engine::Color sky{0.61f, 0.72f, 0.85f, 1};
  engine::Color fog{0.95f, 0.84f, 0.67f, 1};
  float fogStart = 60, fogEnd = 250;
};

// Where a figure stands, for the lowest quality's blob shadow.
struct FigureBlob {
  engine::Vec3 at;
  engine::Quat facing;
  float halfWidth = 0.5f, halfLength = 0.5f;
};

class CreatureRenderer {
 public:
  CreatureRenderer() = default;
  ~CreatureRenderer();
  CreatureRenderer(const CreatureRenderer&) = delete;
  CreatureRenderer& operator=(const CreatureRenderer&) = delete;

  // Compiles the shaders; false with `error`.
  bool init(std::string& error);
  // Reads and poses every creature and character of the scene; `time` in seconds.
  void update(engine::Engine& engine, double time);
  // Adds a figure posed by the caller, at `at` facing `yaw` degrees (the
  // gallery's and the tests' figures). Cleared by the next update() or clear().
  void addFigure(const std::string& model, const content::Look& look, engine::Vec3 at, float yaw,
                 const look::Animation& anim, const look::Drive& drive, float time);
  void clear();

  void draw(const Mat4& viewProj, const LightParams& light);
  // Depth only, for the sun's shadow map; `eye` (the camera) picks each
  // figure's detail as draw() does.
  void drawDepth(const Mat4& lightViewProj, engine::Vec3 eye);

  // Whether update() took this object as a figure.
  [[nodiscard]] bool handles(uint64_t objectId) const { return handled_.count(objectId) > 0; }
  [[nodiscard]] const std::vector<FigureBlob>& blobs() const { return blobs_; }
  // The last pose update() gave an object, in its model space (feet at the
  // origin, facing +z), or nullptr.
  [[nodiscard]] const look::Pose* poseOf(uint64_t objectId) const;
  // Seconds since update() last saw the object hit (its flinch starts then).
  [[nodiscard]] float sinceHitOf(uint64_t objectId) const;
  [[nodiscard]] size_t lastTriangles() const { return lastTriangles_; }
  [[nodiscard]] int lastDrawCalls() const { return lastDrawCalls_; }

  // The look code's build of a kind, shared by every figure of it.
  struct Model {
    look::CreatureSpec spec;
    look::Skeleton skeleton;
    look::CreatureMesh mesh;     // close up
    look::CreatureMesh lods[2];  // at a distance, far off
    GLuint vao[3] = {}, vbo[3] = {}, ibo[3] = {};
    std::vector<float> palette;         // this frame's instances, 3 texels per bone each
    std::vector<engine::Vec3> centres;  // each instance's, with `reach` around it
    float reach = 1;
    size_t instances = 0;
    size_t drawn[3] = {};  // of them in the view being drawn, at each detail
  };
  Model& model(const std::string& name, const content::Look& look);

 private:
  struct Motion {
    look::Animation anim;
    look::Pose pose;
    engine::Vec3 last;
    float lastYaw = 0;
    float speed = 0, turn = 0;
    float sinceAttack = 99, sinceHit = 99, sinceDeath = 99;
    float sinceDamage = 99;  // seconds since its health was seen to drop
    int attackCount = 0, health = 0;
    bool seen = false;
    engine::Vec3 groundNormal{0, 1, 0};  // under the body, found when it fell
    uint64_t seenFrame = 0;
  };

  void figure(engine::Engine& engine, engine::Object& o, const std::string& model,
              const content::Look& look, engine::Vec3 feet, float dt, uint64_t frame, double time);
  void push(Model& m, engine::Vec3 at, float yaw, const look::Pose& pose, float flash);
  void drawModels(GLuint program, const Mat4& viewProj, engine::Vec3 eye, bool colour);

  // Instances of one kind at one detail whose bones share a stretch of the block.
  struct Batch {
    const Model* model;
    int lod;
    size_t count;
    size_t offset;  // bytes into the bone buffer
  };
  GLuint program_ = 0, depthProgram_ = 0;
  // Bone buffers taken in turn, each kept at its size: refilling one the
  // rasteriser may still read would wait for it, and a fresh one each pass
  // costs the driver an allocation.
  static constexpr int kBoneBuffers = 4;
  GLuint bonesUbo_[kBoneBuffers] = {};
  size_t bonesCapacity_[kBoneBuffers] = {};
  int nextBones_ = 0;
  size_t blockAlign_ = 256;
  std::vector<Batch> batches_;
  std::unordered_map<std::string, std::unique_ptr<Model>> models_;
  std::unordered_map<uint64_t, Motion> motion_;
  std::unordered_set<uint64_t> handled_;
  std::vector<FigureBlob> blobs_;
  std::vector<float> scratch_, staging_;
  double lastTime_ = -1;
  size_t lastTriangles_ = 0;
  int lastDrawCalls_ = 0;
};

}  // namespace savanna::desktop
