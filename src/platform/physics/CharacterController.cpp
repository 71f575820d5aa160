#include "platform/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/BulletBody.h"
#include "platform/physics/BulletScene.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

void CharacterController::setRadius(float radius) {
  radius_ = std::fabs(radius);
  shapeChanged();
}

void CharacterController::setHeight(float height) {
  height_ = std::fabs(height);
  shapeChanged();
}

Vec3 CharacterController::localHalfExtents() const {
  return {radius_, std::max(height_ * 0.5f, radius_), radius_};
}

uint32_t CharacterController::move(Vec3 motion) {
  Transform& t = transform();
  const Vec3 start = t.position();
  const float dt = static_cast<float>(engine().deltaTime());
  BulletBody* body = builtBody();
  if (!body || !body->inWorld) {
    // Out of the world (inactive, disabled): nothing to collide with.
    t.setPosition(start + motion);
    if (body) body->pushPlacement();
    velocity_ = dt > 0.0f ? motion / dt : Vec3{};
    flags_ = kCollidedNone;
    return flags_;
  }
  if (motion.length() < minMoveDistance) {
    velocity_ = {};
    return flags_;
  }
  BulletScene& scene = PhysicsWorld::of(engine()).scene();
  const auto& shape = static_cast<const btConvexShape&>(*body->co->getCollisionShape());
  const btVector3 centre = body->offset.getOrigin();
  btVector3 pos = toBt(start) + centre;
  auto place = [&](const btVector3& p) {
    body->co->setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
  };

  // Out of anything the capsule overlaps (a teleport, a body that moved into it).
  for (int i = 0; i < 4; ++i) {
    place(pos);
    btVector3 push = scene.penetration(*body);
    if (push.length2() < 1e-8f) break;
    pos += push;
  }

  const float skin = std::max(skinWidth, 0.001f);
  // Moves along `delta` until something is in the way, keeping the skin gap.
  auto cast = [&](const btVector3& delta, BulletScene::SweepHit& hit) {
    hit = scene.sweep(shape, pos, pos + delta, *body);
    float len = delta.length();
    return hit.hit ? std::max(0.0f, hit.fraction * len - skin) : len;
  };
  const bool wasGrounded = isGrounded();
  const float minWalkableY = std::cos(slopeLimit * kDeg2Rad);
  const btVector3 horizontal(motion.x, 0.0f, motion.z);
  const float up = std::max(motion.y, 0.0f);
  const float down = std::max(-motion.y, 0.0f);
  const float stepUp = wasGrounded && horizontal.length2() > 1e-12f ? stepOffset : 0.0f;
  uint32_t flags = kCollidedNone;
  BulletScene::SweepHit hit;

  // 1. Up: the upward part of the motion, plus room to climb a step.
  float stepUsed = 0.0f;
  if (up + stepUp > 0.0f) {
    float moved = cast(btVector3(0, up + stepUp, 0), hit);
    pos.setY(pos.y() + moved);
    if (hit.hit && moved < up) flags |= kCollidedAbove;
    stepUsed = std::clamp(moved - up, 0.0f, stepUp);
  }

  // 2. Across, sliding along what is in the way. Walkable slopes are climbed;
  // steeper surfaces only deflect sideways.
  btVector3 remaining = horizontal;
  for (int i = 0; i < 4 && remaining.length2() > 1e-10f; ++i) {
    const float len = remaining.length();
    const btVector3 dir = remaining / len;
    float moved = cast(remaining, hit);
    pos += dir * moved;
    if (!hit.hit) break;
    btVector3 n = hit.normal;
    if (n.y() < minWalkableY) {
      flags |= kCollidedSides;
      n.setY(0.0f);
      if (n.length2() < 1e-8f) break;
      n.normalize();
    }
    const btVector3 rest = dir * (len - moved);
    remaining = rest - n * rest.dot(n);
    if (remaining.dot(horizontal) <= 0.0f) break;  // never turn back
  }

  // 3. Down: the downward part of the motion, back down the step, and (when it
  // was standing) down to walkable ground within a step, so walking down a
  // slope keeps it on the ground.
  const float drop = stepUsed + down;
  const float snap = wasGrounded && motion.y <= 0.0f ? stepOffset : 0.0f;
  if (drop + snap > 0.0f) {
    float moved = cast(btVector3(0, -(drop + snap), 0), hit);
    if (hit.hit && (moved <= drop + 1e-4f || hit.normal.y() >= minWalkableY)) {
      pos.setY(pos.y() - moved);
      flags |= kCollidedBelow;
    } else {
      pos.setY(pos.y() - std::min(moved, drop));
    }
  }

  place(pos);
  t.setPosition(fromBt(pos - centre));
  body->stamp = transformStamp(object());
  scene.placed(*body);
  velocity_ = dt > 0.0f ? (t.position() - start) / dt : Vec3{};
  flags_ = flags;
  return flags_;
}

}  // namespace engine
