/*
 * Forwards the engine's physics calls to one BulletScene, which holds the settings as well as the
 * Bullet world. Queries pack their layer mask, trigger choice and ignored object into one filter
 * for the scene. Unloading a scene tears down the world and loading makes a new one, while the
 * BulletScene itself lives as long as this system, so gravity and layer masks are still there for
 * the next world.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletScene.h"

namespace engine {
namespace {

// Guards matrix writes: layerBit() wraps its argument, so layer 32 would otherwise change the bit
// of layer 0.
bool validLayer(int layer) {
  if (layer >= 0 && layer <= 31) return true;
  Log::error("layer " + std::to_string(layer) + " is outside 0..31; the layer matrix is unchanged");
  return false;
}

}  // namespace

PhysicsWorld::PhysicsWorld() : scene_(std::make_unique<BulletScene>()) {}
// Defined here because the header only forward-declares BulletScene, and unique_ptr needs the
// complete type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::of(Engine& engine) {
  return engine.system<PhysicsWorld>();
}

Vec3 PhysicsWorld::gravity() const {
  return scene_->gravity();
}
void PhysicsWorld::setGravity(Vec3 gravity) {
  scene_->setGravity(gravity);
}

bool PhysicsWorld::layersCollide(int a, int b) const {
  return (scene_->layerMask(a) & layerBit(b)) != 0;
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
  if (!validLayer(a) || !validLayer(b)) return;
  // Bullet needs both directions to agree, so the matrix stays symmetric.
  auto set = [&](int row, int column) {
    // Reads, changes and writes back a single row, leaving its other bits alone. For layers 3 and
    // 5, the first call changes bit 5 of row 3 and the second bit 3 of row 5; with equal layers
    // the second call repeats the first.
    uint32_t mask = scene_->layerMask(row);
    mask = collide ? (mask | layerBit(column)) : (mask & ~layerBit(column));
    scene_->setLayerMask(row, mask);
  };
  set(a, b);
  set(b, a);
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                uint32_t layerMask, TriggerQuery triggers,
                                                const Object* ignore) {
  return scene_->raycast(origin, direction, maxDistance,
                         {layerMask, triggers == TriggerQuery::Collide, ignore});
}

size_t PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& hits,
                                float maxDistance, uint32_t layerMask, TriggerQuery triggers) {
  // The variants that collect every hit take no object to ignore, so the filter gets nullptr.
  scene_->raycastAll(origin, direction, maxDistance,
                     {layerMask, triggers == TriggerQuery::Collide, nullptr}, hits);
  return hits.size();
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction,
                                                   float maxDistance, uint32_t layerMask,
                                                   TriggerQuery triggers, const Object* ignore) {
  return scene_->sphereCast(origin, radius, direction, maxDistance,
                            {layerMask, triggers == TriggerQuery::Collide, ignore});
}

size_t PhysicsWorld::sphereCastAll(Vec3 origin, float radius, Vec3 direction,
                                   std::vector<RaycastHit>& hits, float maxDistance,
                                   uint32_t layerMask, TriggerQuery triggers) {
  scene_->sphereCastAll(origin, radius, direction, maxDistance,
                        {layerMask, triggers == TriggerQuery::Collide, nullptr}, hits);
  return hits.size();
}

void PhysicsWorld::syncTransforms() {
  scene_->syncTransforms();
}

size_t PhysicsWorld::bodyCount() {
  // Pending rebuilds are carried out first, so the count includes colliders added or changed since
  // the last flush.
  scene_->flush();
  return scene_->bodyCount();
}
uint64_t PhysicsWorld::worldGeneration() const {
  return scene_->generation();
}

void PhysicsWorld::physicsStep(Engine&, double dt) {
  scene_->step(static_cast<float>(dt));
}
void PhysicsWorld::sceneUnloaded(Engine&) {
  // Only the world goes; scene_ stays valid, and sceneLoaded() fills it again.
  scene_->tearDownWorld();
}
void PhysicsWorld::sceneLoaded(Engine&) {
  scene_->makeWorld();
}

}  // namespace engine
