/*
 * Picks an animation clip each frame from the stick and the grounded state. The first frame finds
 * the controller and the animation, and each late frame then tests the rules one after another
 * without else, so their order is their priority: a later match cross-fades over an earlier one.
 */
#include "level/AvatarAnimation.h"

#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"

namespace savanna {

void AvatarAnimation::onFirstFrame() {
  cc = object().getComponentInChildren<engine::CharacterController>();
  anim = object().getComponentInChildren<engine::Animation>();
}

void AvatarAnimation::play(const char* clip) {
  // A clip the model lacks plays nothing (and is not worth an error each frame).
  if (clip && anim->hasClip(clip)) anim->crossFade(clip, kCrossFade);
}

void AvatarAnimation::onLateFrame() {
  // Either lookup may have found nothing; play() uses `anim` unchecked and relies on this test.
  if (!cc || !anim) return;
  const engine::Input& input = engine::Input::of(engine());
  const float v = input.axis("Vertical");
  const float h = input.axis("Horizontal");
  const bool grounded = cc->isGrounded();
  // Exact comparisons with 0: the joystick reports exactly 0 at rest.
  if (grounded && v > 0.0f && v < 0.75f) play(clips_.walk);
  if (grounded && v != 0.0f && v > 0.75f) play(clips_.run);
  if (grounded && v == 0.0f && h == 0.0f) play(clips_.idle);
  if (clips_.airborne && !grounded) play(clips_.airborne);
  if (grounded && v == 0.0f && h > 0.0f) play(clips_.turnRight);
  if (grounded && v == 0.0f && h < 0.0f) play(clips_.turnLeft);
  if (grounded && v < 0.0f && h == 0.0f) play(clips_.back);
  if (clips_.high) {
    // Measured on the object that carries the Animation, which may be a child of this one.
    const float height = anim->transform().position().y;
    if (height > 1.02f && height < 2.9f) {
      engine::Log::debug("Grounded false");
      play(clips_.high);
    }
  }
}

}  // namespace savanna
