// Internal to the physics layer: the Bullet world of the loaded scene, the
// collision objects standing for the scene's colliders, their synchronisation
// with the transforms, the queries and the contact bookkeeping. PhysicsWorld
// is its public face.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/RaycastHit.h"

namespace engine {

class BulletBody;
class Collider;
class Object;
class Rigidbody;

class BulletScene {
 public:
  // What a query sees.
  struct Filter {
    uint32_t layerMask = kDefaultRaycastLayers;
    bool triggers = true;
    const Object* ignore = nullptr;  // skipped with everything below it
  };
  // The first thing a character's sweep runs into.
  struct SweepHit {
    bool hit = false;
    float fraction = 1.0f;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
  };

  BulletScene();
  ~BulletScene();
  BulletScene(const BulletScene&) = delete;
  BulletScene& operator=(const BulletScene&) = delete;

  // ---- The world ---------------------------------------------------------------
  // Drops the world with everything in it; bodies that survive (those of
  // objects kept across loads) wait out of any world.
  void tearDownWorld();
  // Makes a fresh world and puts the surviving bodies in it.
  void makeWorld();
  [[nodiscard]] btDiscreteDynamicsWorld& world() { return *world_; }
  [[nodiscard]] uint64_t generation() const { return generation_; }

  // ---- Settings -------------------------------------------------------------------
  [[nodiscard]] Vec3 gravity() const { return gravity_; }
  void setGravity(Vec3 g);
  [[nodiscard]] uint32_t layerMask(int layer) const { return layerMasks_[layer & 31]; }
  void setLayerMask(int layer, uint32_t mask);

  // ---- Components -----------------------------------------------------------------
  // A collider or body appeared on / left `object`, or changed shape: its
  // collision objects go at once and are made again by the next flush().
  void invalidate(Object& object);
  [[nodiscard]] uint32_t nextSerial() { return ++serials_; }
  // Builds what invalidate() queued. Cheap when nothing is queued.
  // Also brings into the world the bodies whose objects were activated since
  // they left it, so that queries see them at once.
  void flush() {
    if (!rebuild_.empty()) rebuildQueued();
    if (!dormant_.empty()) wakeActivated();
  }
  [[nodiscard]] size_t bodyCount() const;

  // ---- Stepping -----------------------------------------------------------------------
  // One fixed step: transforms into Bullet, the simulation, Bullet into the
  // transforms, then the contact notifications.
  void step(float dt);
  // Steps taken so far.
  [[nodiscard]] uint64_t steps() const { return steps_; }
  // Pushes transforms moved since the last step into the world now.
  void syncTransforms();
  // Moves `body` in the world after its placement changed outside a step.
  void placed(BulletBody& body);

  // ---- Queries --------------------------------------------------------------------------
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                    const Filter& filter);
  void raycastAll(Vec3 origin, Vec3 direction, float maxDistance, const Filter& filter,
                  std::vector<RaycastHit>& out);
  std::optional<RaycastHit> sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                       const Filter& filter);
  void sphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                     const Filter& filter, std::vector<RaycastHit>& out);
  // A character's sweep from `from` to `to`, seeing what `self`'s layer collides
  // with and ignoring what it moves away from.
  SweepHit sweep(const btConvexShape& shape, const btVector3& from, const btVector3& to,
                 const BulletBody& self);
  // The normal of the first solid surface a character's ray from `from` straight
  // down over `length` meets (zero when none).
  btVector3 surfaceBelow(const btVector3& from, float length, const BulletBody& self);
  // How far `self` must move to stop overlapping solid things (zero when it does not).
  btVector3 penetration(BulletBody& self);

  // Whether a query with `filter` sees this collision object.
  [[nodiscard]] static bool accepts(const btCollisionObject* co, const Filter& filter);

 private:
  struct PairNow;
  struct PairRecord;
  struct PairEvent;

  void rebuildQueued();
  void wakeActivated();
  void build(Object& object);
  void remove(BulletBody* body);
  void addToWorld(BulletBody& body);
  void removeFromWorld(BulletBody& body);
  void syncToWorld();
  // Files a moved static body's box in the broadphase when it left the one filed.
  void refile(BulletBody& b);
  void syncFromWorld();
  void reportContacts();
  void notify(const Ref<Collider>& self, const Ref<Collider>& other, int kind, bool trigger,
              Vec3 point, Vec3 normal);

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  uint64_t generation_ = 0;

  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::array<uint32_t, 32> layerMasks_;
  std::vector<std::unique_ptr<BulletBody>> bodies_;
  std::vector<Ref<Object>> rebuild_;
  // Bodies that left the world (or never entered it) while their object was
  // inactive; entries of bodies back in the world are dropped lazily.
  std::vector<BulletBody*> dormant_;
  uint32_t serials_ = 0;
  uint64_t steps_ = 0;

  std::vector<PairNow> now_;
  std::vector<PairRecord> touching_;
  std::vector<PairRecord> nextTouching_;
  std::vector<PairEvent> events_;
};

}  // namespace engine
