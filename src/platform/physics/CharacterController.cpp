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
  BulletScene::SweepHit hit;

  btVector3 lowest, highest;
  shape.getAabb(btTransform::getIdentity(), lowest, highest);
  // Whether the character may stand where a downward sweep met `h`: on a
  // surface no steeper than the limit. A rounded bottom meeting an edge reports
  // a tilted normal, so the surface just beyond the point met decides.
  auto footing = [&](const BulletScene::SweepHit& h) {
    if (h.normal.y() >= minWalkableY) return true;
    btVector3 out = h.point - pos;
    out.setY(0.0f);
    if (out.length2() > 1e-8f) out.normalize();
    const btVector3 probe = h.point + out * 0.02f + btVector3(0, 0.05f, 0);
    return scene.surfaceBelow(probe, 0.1f, *body).y() >= minWalkableY;
  };

  // One try at the move from `from`, climbing at most `stepUp`. `walkable` tells
  // whether it ended standing on walkable ground; `stepped` whether it ended
  // higher than the motion alone would have taken it.
  struct Outcome {
    btVector3 pos;
    uint32_t flags = kCollidedNone;
    bool walkable = false;
    bool stepped = false;
    float footHeight = 0.0f;  // of the point stood on, above the feet at the start
  };
  auto attempt = [&](const btVector3& from, float stepUp) {
    Outcome out;
    pos = from;
    // 1. Up: the upward part of the motion, plus room to climb a step.
    float stepUsed = 0.0f;
    if (up + stepUp > 0.0f) {
      float moved = cast(btVector3(0, up + stepUp, 0), hit);
      pos.setY(pos.y() + moved);
      if (hit.hit && moved < up) out.flags |= kCollidedAbove;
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
        out.flags |= kCollidedSides;
        n.setY(0.0f);
        if (n.length2() < 1e-8f) break;
        n.normalize();
      }
      const btVector3 rest = dir * (len - moved);
      remaining = rest - n * rest.dot(n);
      if (remaining.dot(horizontal) <= 0.0f) break;  // never turn back
    }

    // 3. Down: the downward part of the motion, back down the step, and (when
    // it was standing) down to walkable ground within a step, so walking down
    // a slope keeps it on the ground. Ground steeper than the slope limit is
    // no footing: the rest of the fall slides down along it.
    const float drop = stepUsed + down;
    const float snap = wasGrounded && motion.y <= 0.0f ? stepOffset : 0.0f;
    if (drop + snap > 0.0f) {
      float moved = cast(btVector3(0, -(drop + snap), 0), hit);
      if (hit.hit && footing(hit)) {
        pos.setY(pos.y() - moved);
        out.flags |= kCollidedBelow;
        out.walkable = true;
        out.footHeight = hit.point.y() - (from.y() + lowest.y());
      } else if (hit.hit && moved <= drop + 1e-4f) {
        pos.setY(pos.y() - moved);
        out.flags |= kCollidedSides;
        float rest = drop - moved;
        for (int i = 0; i < 3 && rest > 1e-5f && hit.hit; ++i) {
          const btVector3 n = hit.normal;
          btVector3 along = btVector3(0, -rest, 0);
          along -= n * along.dot(n);
          if (along.length2() < 1e-12f) break;
          const float len = along.length();
          moved = cast(along, hit);
          pos += along / len * moved;
          rest *= 1.0f - moved / len;
          if (hit.hit && footing(hit)) {
            out.flags |= kCollidedBelow;
            out.walkable = true;
            out.footHeight = hit.point.y() - (from.y() + lowest.y());
            break;
          }
        }
      } else {
        pos.setY(pos.y() - std::min(moved, drop));
      }
    }
    out.stepped = pos.y() > from.y() + up + 1e-3f;
    out.pos = pos;
    return out;
  };

  const btVector3 from = pos;
  const float stepUp = wasGrounded && horizontal.length2() > 1e-12f ? stepOffset : 0.0f;
  Outcome outcome = attempt(from, stepUp);
  // A step is only kept when it ends on walkable ground no higher than the step
  // offset: anything else is a wall (or a slope too steep to walk) and is slid
  // along at the feet's height.
  if (stepUp > 0.0f && outcome.stepped &&
      (!outcome.walkable || outcome.footHeight > up + stepOffset + 1e-3f)) {
    outcome = attempt(from, 0.0f);
  }
  pos = outcome.pos;
  const uint32_t flags = outcome.flags;

  place(pos);
  t.setPosition(fromBt(pos - centre));
  body->stamp = transformStamp(object());
  scene.placed(*body);
  velocity_ = dt > 0.0f ? (t.position() - start) / dt : Vec3{};
  flags_ = flags;
  return flags_;
}

}  // namespace engine
