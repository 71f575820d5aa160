// How the player character's animation moves its body: the walk, run and
// sprint clips carry the body forward at the speed their "Speed" value stands
// for, and the standing jump clip gives a small hop. Each physics step it
// sets the body's velocity along the character's heading from the animator's
// "Speed", and when the animator's "Jump" flag comes on at a "Speed" of 0.1 or
// less it lifts the body by `hopHeight`.
//
// On walkable ground (no steeper than `slopeLimit`) the motion runs along the
// ground's plane, uphill at a speed that drops linearly from full at
// `slowFromDegrees` to `slowestFactor` at the limit; the body never keeps an
// upward speed that contacts gave it. Anything steeper ahead or underfoot is a
// wall: the part of the motion into it is dropped and the character slides
// down rather than climbing. In the air (and during a jump) the horizontal
// part follows the heading and gravity, jumps and pushes keep the vertical.
//
// "Speed" to metres per second, linear between these points and flat beyond:
//   0.1 and below    0 m/s    (idle)
//   0.5              1.5 m/s  (walk)
//   1.0              4.5 m/s  (run)
//   2.0              8.0 m/s  (sprint)
//
// Add it after BasicBehaviour and the movement behaviours, so that each step
// it reads the values they set in that step.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

namespace savanna {

class CharacterLocomotion : public engine::Script {
 public:
  static constexpr float kIdleUpTo = 0.1f;
  static constexpr float kWalkSpeedValue = 0.5f;
  static constexpr float kRunSpeedValue = 1.0f;
  static constexpr float kSprintSpeedValue = 2.0f;

  // Ground speed of the walk, run and sprint clips, m/s.
  float walkMetresPerSecond = 1.5f;
  float runMetresPerSecond = 4.5f;
  float sprintMetresPerSecond = 8.0f;
  // Height of the standing jump's hop, m.
  float hopHeight = 0.3f;
  // Steepest walkable ground, degrees; also what the behaviour manager counts
  // as ground.
  float slopeLimit = 45.0f;
  // Uphill slowdown: full speed up to this slope, `slowestFactor` of it at the limit.
  float slowFromDegrees = 20.0f;
  float slowestFactor = 0.5f;

  // The ground speed a "Speed" value stands for.
  [[nodiscard]] float metresPerSecond(float speedValue) const;
  // Whether ground with this (unit) normal can be stood and walked on.
  [[nodiscard]] bool walkable(engine::Vec3 normal) const;

 protected:
  void onCreate() override;
  void onPhysicsStep() override;

 private:
  engine::Ref<engine::Animator> anim_;
  engine::Ref<engine::Rigidbody> body_;
  bool wasJumping_ = false;
  float radius_ = 0.0f;  // of the character's collider, at creation
};

}  // namespace savanna
