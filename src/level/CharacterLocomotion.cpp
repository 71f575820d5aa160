#include "level/CharacterLocomotion.h"

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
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

void CharacterLocomotion::onCreate() {
  anim_ = getComponent<engine::Animator>();
  body_ = getComponent<engine::Rigidbody>();
}

void CharacterLocomotion::onPhysicsStep() {
  if (!anim_ || !body_) return;
  const float speedValue = anim_->getFloat(kSpeed);
  Vec3 heading = transform().forward();
  heading.y = 0.0f;
  heading = heading.normalized() * metresPerSecond(speedValue);
  const Vec3 velocity = body_->velocity();
  body_->setVelocity({heading.x, velocity.y, heading.z});

  const bool jumping = anim_->getBool(kJump);
  if (jumping && !wasJumping_ && speedValue <= kIdleUpTo) {
    const float g = std::fabs(engine::PhysicsWorld::of(engine()).gravity().y);
    body_->addForce(Vec3::up() * std::sqrt(2.0f * g * hopHeight),
                    engine::ForceMode::VelocityChange);
  }
  wasJumping_ = jumping;
}

}  // namespace savanna
