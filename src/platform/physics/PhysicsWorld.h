// The physics system of an engine (over Bullet): steps the simulation on the
// engine's fixed physics step, keeps bodies and transforms in step both ways,
// answers ray and sphere casts and tells scripts about contacts.
//
// Each loaded scene has its own world: loading a scene tears the old one down
// with the scene's objects and starts a fresh one (objects kept across loads
// move into it). Reach it with PhysicsWorld::of(engine); colliders and bodies
// register themselves when they are added to an object.
//
// Every physics step: the transforms scripts moved since the last step are
// pushed into the world (a teleport for dynamic bodies, a sweep for kinematic
// ones), the world advances by the fixed step, dynamic bodies write their new
// placement into their transforms, and contact notifications go out. A moving
// dynamic body is drawn between its last two physics states, not at its
// transform (see Rigidbody::renderPosition and Rigidbody::renderedPosition).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/RaycastHit.h"

namespace engine {

class BulletScene;
class Engine;
class Object;

// A query's length when it has no limit.
inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

class PhysicsWorld : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The engine's physics system (made on first use).
  [[nodiscard]] static PhysicsWorld& of(Engine& engine);

  // ---- Settings (kept across scene loads) --------------------------------------------
  // Gravity, (0, −9.81, 0) by default.
  [[nodiscard]] Vec3 gravity() const;
  void setGravity(Vec3 gravity);
  // Whether objects on layers `a` and `b` collide (all do by default). Queries
  // are not affected: they see whatever their own layer mask names.
  [[nodiscard]] bool layersCollide(int a, int b) const;
  void setLayersCollide(int a, int b, bool collide);

  // ---- Queries ----------------------------------------------------------------------------
  // They see colliders whose layer bit is in `layerMask`, triggers unless told
  // not to, and never the colliders of `ignore` or of anything below it.
  // Activating or deactivating an object, or changing its layer, counts for
  // queries at once (no physics step needed). A
  // cast that starts inside a collider does not report it. Casts longer than
  // 10 km are cut to 10 km.

  // The first collider along the ray, if any.
  [[nodiscard]] std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction,
                                                  float maxDistance = kInfiniteDistance,
                                                  uint32_t layerMask = kDefaultRaycastLayers,
                                                  TriggerQuery triggers = TriggerQuery::Collide,
                                                  const Object* ignore = nullptr);
  // Every collider along the ray (its nearest hit each), nearest first, into
  // `hits` (cleared first). Returns how many.
  size_t raycastAll(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& hits,
                    float maxDistance = kInfiniteDistance,
                    uint32_t layerMask = kDefaultRaycastLayers,
                    TriggerQuery triggers = TriggerQuery::Collide);
  // The first collider a sphere of `radius` meets when moved along the direction.
  [[nodiscard]] std::optional<RaycastHit> sphereCast(Vec3 origin, float radius, Vec3 direction,
                                                     float maxDistance = kInfiniteDistance,
                                                     uint32_t layerMask = kDefaultRaycastLayers,
                                                     TriggerQuery triggers = TriggerQuery::Collide,
                                                     const Object* ignore = nullptr);
  // Every collider the sphere meets, nearest first, into `hits`. Returns how many.
  size_t sphereCastAll(Vec3 origin, float radius, Vec3 direction, std::vector<RaycastHit>& hits,
                       float maxDistance = kInfiniteDistance,
                       uint32_t layerMask = kDefaultRaycastLayers,
                       TriggerQuery triggers = TriggerQuery::Collide);

  // Pushes transforms moved since the last step into the world now, for a
  // query that must see a teleport made in this frame.
  void syncTransforms();

  // ---- For tests and tools ---------------------------------------------------------------
  // Collision objects in the current world.
  [[nodiscard]] size_t bodyCount();
  // Grows each time a scene's world is made.
  [[nodiscard]] uint64_t worldGeneration() const;

  // ---- The engine's hooks ------------------------------------------------------------------
  void physicsStep(Engine& engine, double dt) override;
  void sceneUnloaded(Engine& engine) override;
  void sceneLoaded(Engine& engine) override;

  // The internals, for the layer's own components.
  [[nodiscard]] BulletScene& scene() { return *scene_; }

 private:
  std::unique_ptr<BulletScene> scene_;
};

}  // namespace engine
