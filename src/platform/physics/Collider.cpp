/*
 * Holds the settings shared by the collider types and decides when the Bullet object behind them
 * must be rebuilt. Changes of trigger, centre or enabled state go through shapeChanged(), which
 * invalidates the whole scene object; builtBody() later flushes the scene and hands out the
 * result. A material change skips the rebuild. A zero serial_ means not yet attached and stops
 * both paths.
 */
#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/BulletBody.h"
#include "platform/physics/BulletScene.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

void Collider::onAttached() {
  BulletScene& scene = PhysicsWorld::of(engine()).scene();
  serial_ = scene.nextSerial();
  scene.invalidate(object());
}

void Collider::onDetached() {
  // Looked up with findSystem, so detaching without a physics world does nothing instead of
  // creating one.
  if (auto* world = engine().findSystem<PhysicsWorld>()) world->scene().invalidate(object());
}

void Collider::shapeChanged() {
  // Before attachment (an editor-style init) there is nothing to rebuild yet.
  if (serial_ == 0) return;
  if (auto* world = engine().findSystem<PhysicsWorld>()) world->scene().invalidate(object());
}

BulletBody* Collider::builtBody() const {
  if (serial_ == 0) return nullptr;
  auto* world = engine().findSystem<PhysicsWorld>();
  if (!world) return nullptr;
  // The flush can replace body_, so the pointer is read only afterwards.
  world->scene().flush();
  return body_;
}

void Collider::setTrigger(bool trigger) {
  if (trigger == trigger_) return;
  trigger_ = trigger;
  shapeChanged();
}

void Collider::setMaterial(const PhysicsMaterial& material) {
  material_ = material;
  if (body_) body_->applyMaterial();
}

void Collider::setFriction(float dynamicFriction, float staticFriction) {
  PhysicsMaterial m = material_;
  m.dynamicFriction = dynamicFriction;
  m.staticFriction = staticFriction;
  setMaterial(m);
}

void Collider::setCenter(Vec3 center) {
  center_ = center;
  shapeChanged();
}

void Collider::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  shapeChanged();
}

Bounds Collider::bounds() const {
  const Transform& t = transform();
  const Vec3 s = t.lossyScale();
  const Quat q = t.rotation();
  // Mirroring scales are made positive here for the sizes, while the centre keeps their sign.
  const Vec3 h = scale(localHalfExtents(), {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  const Vec3 ax = q * Vec3::right(), ay = q * Vec3::up(), az = q * Vec3::forward();
  Bounds b;
  b.center = t.position() + q * scale(center_ + localMiddle(), s);
  // Projects the turned box onto the world axes: half-sizes of 1 turned 45 degrees about y give x
  // and z extents of about 1.41.
  b.extents = {std::fabs(ax.x) * h.x + std::fabs(ay.x) * h.y + std::fabs(az.x) * h.z,
               std::fabs(ax.y) * h.x + std::fabs(ay.y) * h.y + std::fabs(az.y) * h.z,
               std::fabs(ax.z) * h.x + std::fabs(ay.z) * h.y + std::fabs(az.z) * h.z};
  return b;
}

Rigidbody* Collider::attachedRigidbody() const {
  if (dynamic_cast<const CharacterController*>(this)) return nullptr;
  return object().getComponent<Rigidbody>();
}

}  // namespace engine
