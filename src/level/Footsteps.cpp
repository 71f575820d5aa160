/*
 * Adds up the ground covered in each physics step and counts a footfall whenever the sum reaches
 * the stride for the current speed.
 */
#include "level/Footsteps.h"

#include "level/BasicBehaviour.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace savanna {

void Footsteps::onEnable() {
  placed_ = false;
  travelled_ = 0;
}

void Footsteps::onPhysicsStep() {
  const engine::Vec3 now = transform().position();
  if (!placed_) {
    last_ = now;
    placed_ = true;
    return;
  }
  engine::Vec3 moved = now - last_;
  last_ = now;
  // Height is ignored, so slopes and falls do not lengthen a stride.
  moved.y = 0;
  const auto dt = static_cast<float>(engine().deltaTime());
  auto* body = getComponent<BasicBehaviour>();
  // last_ is already updated, so distance covered in the air is not added on landing.
  if (dt <= 0 || (body && !body->IsGrounded())) return;
  const float distance = moved.length();
  const float speed = distance / dt;
  if (speed < 0.3f) {
    travelled_ = 0;  // standing: the next step starts a fresh stride
    return;
  }
  travelled_ += distance;
  const bool sprinting = speed >= sprintSpeed;
  const bool running = speed >= runSpeed;
  const float stride = sprinting ? sprintStride : running ? runStride : walkStride;
  if (travelled_ < stride) return;
  // The remainder carries over and keeps the rhythm even: 1.15 at a stride of 1.1 leaves 0.05.
  travelled_ -= stride;
  ++footfalls_;
  if (auto* source = getComponent<engine::AudioSource>(); source && step)
    source->playOneShot(step, volume * (sprinting ? 1.8f : running ? 1.35f : 1.0f));
}

}  // namespace savanna
