/*
 * Turns two stick axes into one controller move per frame. The turn is applied first, so the move
 * already follows the new heading, and the fall speed carries over from frame to frame while
 * airborne.
 */
#include "level/AvatarMover.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"

namespace savanna {

using engine::Quat;
using engine::Vec3;

float AvatarMover::speedFor(float stick) const {
  const float m = std::min(std::fabs(stick), 1.0f);
  // With the default speeds, a stick of 0.375 gives 1.5 × 0.375 / 0.75 = 0.75 m/s, and -1 gives
  // 4.5 capped to 1.5, so -1.5. The inner test avoids dividing by a zero `runFrom`.
  float speed = m > runFrom ? runSpeed : walkSpeed * (runFrom > 0.0f ? m / runFrom : 1.0f);
  if (stick < 0.0f) speed = -std::min(speed, walkSpeed);
  return speed;
}

void AvatarMover::onCreate() {
  cc = object().getComponentInChildren<engine::CharacterController>();
}

void AvatarMover::onFrame() {
  if (!cc) cc = object().getComponentInChildren<engine::CharacterController>();
  if (!cc) return;
  const float dt = static_cast<float>(engine().deltaTime());
  if (dt <= 0.0f) return;  // frozen
  const engine::Input& input = engine::Input::of(engine());
  const float h = std::clamp(input.axis(horizontalAxis), -1.0f, 1.0f);
  const float v = std::clamp(input.axis(verticalAxis), -1.0f, 1.0f);

  if (h != 0.0f) {
    transform().setRotation(Quat::fromEuler(0.0f, h * turnSpeed * dt, 0.0f) *
                            transform().rotation());
  }
  Vec3 heading = transform().forward();
  // Flattened and renormalized, so a tilted model keeps its full ground speed.
  heading.y = 0.0f;
  heading = heading.normalized();

  const float g = engine::PhysicsWorld::of(engine()).gravity().y;
  fallSpeed = cc->isGrounded() ? -groundPress : fallSpeed + g * dt;
  cc->move((heading * speedFor(v) + Vec3::up() * fallSpeed) * dt);
  // The move may have just landed; this drops the built-up fall speed at once.
  if (cc->isGrounded()) fallSpeed = -groundPress;
}

}  // namespace savanna
