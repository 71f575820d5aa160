/*
 * Stores a body's settings and relays them to the Bullet body that the scene keeps for the object.
 * Attaching, detaching and changes of mass or kinematic state invalidate the object in the scene,
 * and built() flushes the scene before it hands out body_. Velocity, force and placement calls go
 * through built(), while gravity, drag and constraints are written to a body that already exists.
 * The last part works out poses for drawing by blending the two ends of the latest step, without
 * changing the simulation.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/physics/BulletBody.h"
#include "platform/physics/BulletScene.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

void Rigidbody::onAttached() {
  scene_ = &PhysicsWorld::of(engine()).scene();
  scene_->invalidate(object());
}

void Rigidbody::onDetached() {
  if (scene_) scene_->invalidate(object());
}

void Rigidbody::rebuild() {
  if (scene_) scene_->invalidate(object());
}

BulletBody* Rigidbody::built() const {
  // Without a scene there is no body, so getters fall back to the pending velocities or the
  // transform.
  if (!scene_) return nullptr;
  // The flush has to come before body_ is read, because a pending rebuild can change that pointer.
  scene_->flush();
  return body_;
}

void Rigidbody::setMass(float mass) {
  // Bullet treats a mass of 0 as a static body, so 0 and negative values become 0.000001.
  mass_ = std::max(mass, 1e-6f);
  rebuild();
}

void Rigidbody::setKinematic(bool kinematic) {
  if (kinematic == kinematic_) return;
  kinematic_ = kinematic;
  rebuild();
}

void Rigidbody::setUseGravity(bool on) {
  useGravity_ = on;
  // Reads body_ directly so that a settings change does not force a build; without a body only the
  // field changes.
  if (BulletBody* b = body_) {
    b->applyBodySettings(toBt(scene_->gravity()));
    // Bullet does not move a sleeping body, so one at rest would hang in place after its gravity
    // changed.
    if (b->rb) b->rb->activate(true);
  }
}

void Rigidbody::setDrag(float drag) {
  drag_ = std::max(0.0f, drag);
  if (body_) body_->applyBodySettings(toBt(scene_->gravity()));
}

void Rigidbody::setAngularDrag(float drag) {
  angularDrag_ = std::max(0.0f, drag);
  if (body_) body_->applyBodySettings(toBt(scene_->gravity()));
}

void Rigidbody::setConstraints(uint32_t constraints) {
  constraints_ = constraints;
  if (body_) body_->applyBodySettings(toBt(scene_->gravity()));
}

Vec3 Rigidbody::velocity() const {
  BulletBody* b = built();
  return b && b->rb ? fromBt(b->rb->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::setVelocity(Vec3 velocity) {
  BulletBody* b = built();
  if (!b || !b->rb) {
    pendingVelocity_ = velocity;
    return;
  }
  b->rb->setLinearVelocity(toBt(velocity));
  // Setting a velocity does not wake a body in Bullet; asleep, it would not move.
  b->rb->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  BulletBody* b = built();
  return b && b->rb ? fromBt(b->rb->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 velocity) {
  BulletBody* b = built();
  if (!b || !b->rb) {
    pendingAngularVelocity_ = velocity;
    return;
  }
  // The factor is multiplied per axis and drops turning about locked ones: with (0, 1, 0), a
  // velocity of (1, 2, 3) becomes (0, 2, 0).
  b->rb->setAngularVelocity(toBt(velocity) * b->rb->getAngularFactor());
  b->rb->activate(true);
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
  BulletBody* b = built();
  // Unlike a velocity, a force is not kept for later: with no rigid body, or a kinematic one, it
  // is dropped.
  if (!b || !b->rb || kinematic_) return;
  btRigidBody& rb = *b->rb;
  const btVector3 f = toBt(force);
  switch (mode) {
    case ForceMode::Force:
      rb.applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Bullet divides by the mass again: 10 m/s² on 2 kg is applied as 20 N and gives 10 m/s².
      rb.applyCentralForce(f * mass_);
      break;
    case ForceMode::Impulse:
      rb.applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      // Bullet's force and impulse calls apply the linear factor themselves, but
      // setLinearVelocity() does not, so frozen axes are masked here.
      rb.setLinearVelocity(rb.getLinearVelocity() + f * rb.getLinearFactor());
      break;
  }
  rb.activate(true);
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
  BulletBody* b = built();
  if (!b || !b->rb || kinematic_) return;
  btRigidBody& rb = *b->rb;
  const btVector3 t = toBt(torque);
  // Acceleration and velocity change ignore the inertia: undo it.
  const btMatrix3x3 inertia = rb.getInvInertiaTensorWorld().inverse();
  switch (mode) {
    case ForceMode::Force:
      rb.applyTorque(t);
      break;
    case ForceMode::Acceleration:
      // Bullet multiplies the torque by the inverse inertia, which leaves t: with inertia 4 about
      // an axis, 2 rad/s² is applied as 8 N·m.
      rb.applyTorque(inertia * t);
      break;
    case ForceMode::Impulse:
      rb.applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor());
      break;
  }
  rb.activate(true);
}

// The body's own placement: a transform moved since the last step is not in
// it until the next step (or setPosition()).
Vec3 Rigidbody::position() const {
  BulletBody* b = built();
  if (!b) return transform().position();
  // The collision object sits at the object's pose times the offset, so the inverse offset leads
  // back to the object's origin. Unrotated, a body at (0, 3, 0) with offset (0, 1, 0) gives (0, 2,
  // 0).
  return fromBt((b->co->getWorldTransform() * b->offset.inverse()).getOrigin());
}

Quat Rigidbody::rotation() const {
  BulletBody* b = built();
  if (!b) return transform().rotation();
  // Leaves the offset out, which agrees with interpolated() as long as the offset holds no
  // rotation.
  return fromBt(b->co->getWorldTransform().getRotation());
}

void Rigidbody::setPosition(Vec3 position) {
  transform().setPosition(position);
  if (BulletBody* b = built()) {
    b->pushPlacement();
    scene_->placed(*b);
  }
}

void Rigidbody::setRotation(Quat rotation) {
  transform().setRotation(rotation);
  if (BulletBody* b = built()) {
    b->pushPlacement();
    scene_->placed(*b);
  }
}

void Rigidbody::movePosition(Vec3 position) {
  // A kinematic body is swept there by the next step (and pushes what it
  // meets); a dynamic one is simply placed.
  if (kinematic_) {
    transform().setPosition(position);
  } else {
    setPosition(position);
  }
}

void Rigidbody::moveRotation(Quat rotation) {
  if (kinematic_) {
    transform().setRotation(rotation);
  } else {
    setRotation(rotation);
  }
}

bool Rigidbody::isSleeping() const {
  BulletBody* b = built();
  return b && b->rb && !kinematic_ && !b->rb->isActive();
}

void Rigidbody::wakeUp() {
  if (BulletBody* b = built(); b && b->rb) b->rb->activate(true);
}

}  // namespace engine

namespace engine {

bool Rigidbody::interpolated(Vec3& position, Quat& rotation) const {
  const BulletBody* b = body_;
  // Blends only a dynamic body in the world that moved in the latest step and whose transform
  // stamp still matches. In other cases the outputs stay unset and callers use the transform.
  // Reading body_ instead of built() keeps drawing from triggering a flush.
  if (!b || !scene_ || b->kind != BulletBody::Kind::Dynamic || !b->inWorld || b->movedInStep == 0 ||
      b->movedInStep != scene_->steps() || transformStamp(object()) != b->stamp) {
    return false;
  }
  const float t = static_cast<float>(engine().physicsInterpolation());
  btTransform shown(b->stepFrom.getRotation().slerp(b->stepTo.getRotation(), t),
                    b->stepFrom.getOrigin().lerp(b->stepTo.getOrigin(), t));
  // The offset is removed after blending, so the body's own frame follows the straight line and
  // the object's origin swings around it as it turns.
  shown = shown * b->offset.inverse();
  position = fromBt(shown.getOrigin());
  rotation = fromBt(shown.getRotation());
  return true;
}

Vec3 Rigidbody::renderPosition() const {
  Vec3 p;
  Quat q;
  return interpolated(p, q) ? p : transform().position();
}

Quat Rigidbody::renderRotation() const {
  Vec3 p;
  Quat q;
  return interpolated(p, q) ? q : transform().rotation();
}

Vec3 Rigidbody::renderedPosition(const Object& object) {
  const Vec3 world = object.transform().position();
  const Rigidbody* rb = object.getComponentInParent<Rigidbody>();
  Vec3 p;
  Quat q;
  if (!rb || !rb->interpolated(p, q)) return world;
  const Transform& bodyT = rb->transform();
  // Takes the object's place relative to the body's transform and reapplies it to the drawn pose.
  // Unrotated, with the body at x = 10, the object at 12 and the body drawn at 9.5, the object is
  // drawn at 11.5.
  return p + q * (bodyT.rotation().inverse() * (world - bodyT.position()));
}

Quat Rigidbody::renderedRotation(const Object& object) {
  const Quat world = object.transform().rotation();
  const Rigidbody* rb = object.getComponentInParent<Rigidbody>();
  Vec3 p;
  Quat q;
  if (!rb || !rb->interpolated(p, q)) return world;
  return q * rb->transform().rotation().inverse() * world;
}

}  // namespace engine
