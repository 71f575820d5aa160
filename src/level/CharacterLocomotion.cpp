#include "level/CharacterLocomotion.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace savanna {

using engine::Vec3;

namespace {
constexpr int kSpeed = engine::Animator::stringToHash("Speed");
constexpr int kJump = engine::Animator::stringToHash("Jump");
}  // namespace

float CharacterLocomotion::metresPerSecond(float s) const {
  auto between = [](float s0, float v0, float s1, float v1, float s) {
    return v0 + (v1 - v0) * (s - s0) / (s1 - s0);
  };
  if (s <= kIdleUpTo) return 0.0f;
  if (s <= kWalkSpeedValue)
    return between(kIdleUpTo, 0.0f, kWalkSpeedValue, walkMetresPerSecond, s);
  if (s <= kRunSpeedValue) {
    return between(kWalkSpeedValue, walkMetresPerSecond, kRunSpeedValue, runMetresPerSecond, s);
  }
  if (s <= kSprintSpeedValue) {
    return between(kRunSpeedValue, runMetresPerSecond, kSprintSpeedValue, sprintMetresPerSecond, s);
  }
  return sprintMetresPerSecond;
}

bool CharacterLocomotion::walkable(Vec3 normal) const {
  return normal.y >= std::cos(slopeLimit * engine::kDeg2Rad) - 1e-4f;
}

void CharacterLocomotion::onCreate() {
  anim_ = getComponent<engine::Animator>();
  body_ = getComponent<engine::Rigidbody>();
  if (auto* collider = getComponent<engine::Collider>()) radius_ = collider->bounds().extents.x;
}

void CharacterLocomotion::onPhysicsStep() {
  if (!anim_ || !body_) return;
  auto& physics = engine::PhysicsWorld::of(engine());
  const float speedValue = anim_->getFloat(kSpeed);
  const bool jumping = anim_->getBool(kJump);
  const float dt = static_cast<float>(engine().deltaTime());
  Vec3 heading = transform().forward();
  heading.y = 0.0f;
  Vec3 wanted = heading.normalized() * metresPerSecond(speedValue);
  const Vec3 velocity = body_->velocity();

  // What is underfoot and just ahead, seen by a sphere a little narrower than
  // the character around its lowest point (so it does not start inside what
  // the character touches).
  const float r = std::max(radius_, 0.05f);
  const float probe = 0.9f * r;
  const Vec3 low = transform().position() + Vec3::up() * (r + 0.05f);
  const auto cast = [&](Vec3 direction, float distance) {
    return physics.sphereCast(low, probe, direction, distance, engine::kDefaultRaycastLayers,
                              engine::TriggerQuery::Ignore, &object());
  };
  const auto below = cast(Vec3::down(), 0.05f + (r - probe) + 0.15f);
  Vec3 ground = Vec3::up();
  bool onGround = false;
  bool onSteep = false;
  if (below) {
    onGround = walkable(below->normal);
    onSteep = !onGround;
    if (onGround) ground = below->normal;
  }
  // Nothing steeper than the limit is walked into, whether it is ahead or underfoot.
  auto dropInto = [&](Vec3 normal) {
    Vec3 out{normal.x, 0.0f, normal.z};
    if (out.length() < 1e-4f) return;
    out = out.normalized();
    const float into = wanted.x * out.x + wanted.z * out.z;
    if (into < 0.0f) wanted = wanted - out * into;
  };
  if (onSteep) dropInto(below->normal);
  const float ahead = wanted.length();
  if (ahead > 1e-4f) {
    if (auto hit = cast(wanted / ahead, ahead * dt + (r - probe) + 0.05f)) {
      if (!walkable(hit->normal)) {
        if (hit->normal.y > -0.2f) dropInto(hit->normal);  // not an overhang above
      } else if (onGround && hit->normal.y < ground.y) {
        ground = hit->normal;  // the slope about to be walked onto
      }
    }
  }

  Vec3 next{wanted.x, velocity.y, wanted.z};
  if (onGround && !jumping) {
    // Along the ground's plane at the speed asked, slowed uphill on steep ground.
    Vec3 along = wanted - ground * engine::dot(wanted, ground);
    if (along.length() > 1e-4f) along = along.normalized() * wanted.length();
    if (along.y > 0.0f) {
      const float slope = std::acos(std::clamp(ground.y, -1.0f, 1.0f)) * engine::kRad2Deg;
      const float span = std::max(slopeLimit - slowFromDegrees, 1e-3f);
      const float t = std::clamp((slope - slowFromDegrees) / span, 0.0f, 1.0f);
      along = along * (1.0f + (slowestFactor - 1.0f) * t);
    }
    // Keep falling onto the ground; never keep being pushed off it.
    next = along + ground * std::min(0.0f, engine::dot(velocity, ground));
  } else if (onSteep && !jumping) {
    // Slides down, never up: the body keeps the speed it has away from the face.
    Vec3 out{below->normal.x, 0.0f, below->normal.z};
    out = out.normalized();
    const float away = std::max(0.0f, velocity.x * out.x + velocity.z * out.z);
    next = next + out * away;
    next.y = std::min(next.y, 0.0f);
  }
  body_->setVelocity(next);

  if (jumping && !wasJumping_ && speedValue <= kIdleUpTo) {
    const float g = std::fabs(physics.gravity().y);
    body_->addForce(Vec3::up() * std::sqrt(2.0f * g * hopHeight),
                    engine::ForceMode::VelocityChange);
  }
  wasJumping_ = jumping;
}

}  // namespace savanna
