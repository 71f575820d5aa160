/*
 * Turns the movement axes of the behaviour manager into body rotation, an animator speed value and
 * jumps. The first frame subscribes this behaviour and registers it as the default;
 * LocalFixedUpdate then handles movement before jumping, so a take-off sees the animator speed
 * updated in the same step. The animator's jump flag holds the jump's state between steps:
 * take-off sets it and locks the manager, landing clears it and unlocks.
 */
#include "level/MoveBehaviour.h"

#include <algorithm>
#include <cmath>

#include "level/BasicBehaviour.h"
#include "level/PlayerHealth.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace savanna {

using engine::Animator;
using engine::Quat;
using engine::Vec3;

void MoveBehaviour::onFirstFrame() {
  jumpBool = Animator::stringToHash("Jump");
  attackBool = Animator::stringToHash("attackClaws");
  groundedBool = Animator::stringToHash("Grounded");
  if (!behaviourManager) return;
  if (Animator* anim = behaviourManager->GetAnim()) anim->setBool(groundedBool, true);
  rb = getComponent<engine::Rigidbody>();
  behaviourManager->SubscribeBehaviour(this);
  behaviourManager->RegisterDefaultBehaviour(behaviourCode);
  speedSeeker = runSpeed;
}

void MoveBehaviour::onFrame() {
  if (!behaviourManager) return;
  if (PlayerHealth::characterDead(object())) return;
  if (!jump && engine::Input::of(engine()).buttonDown(jumpButton) &&
      behaviourManager->IsCurrentBehaviour(behaviourCode) && !behaviourManager->IsOverriding()) {
    jump = true;
  }
}

void MoveBehaviour::LocalFixedUpdate() {
  if (!behaviourManager) return;
  MovementManagement(behaviourManager->GetH(), behaviourManager->GetV());
  JumpManagement();
}

void MoveBehaviour::MovementManagement(float horizontal, float vertical) {
  Animator* anim = behaviourManager->GetAnim();
  if (behaviourManager->IsGrounded()) {
    if (rb) rb->setUseGravity(true);
  } else if (anim && !anim->getBool(jumpBool) && rb && rb->velocity().y > 0.0f) {
    // Rising off the ground without a jump, as at the top of a slope, would throw the character
    // upwards; dropping the vertical speed prevents that.
    RemoveVerticalVelocity();
  }
  Rotating(horizontal, vertical);
  // Caps diagonal input: axes of 1 and 1 have length 1.41 and count as 1, while 0.3 and 0.4 give
  // 0.5.
  speed = std::min(std::sqrt(horizontal * horizontal + vertical * vertical), 1.0f);
  // The inner max keeps the upper bound from falling below the lower one, for which std::clamp is
  // undefined.
  speedSeeker = std::clamp(speedSeeker, walkSpeed, std::max(walkSpeed, runSpeed));
  speed *= speedSeeker;
  if (behaviourManager->IsSprinting()) speed = sprintSpeed;
  if (anim)
    anim->setFloat(speedFloat, speed, speedDampTime, static_cast<float>(engine().deltaTime()));
}

void MoveBehaviour::Rotating(float horizontal, float vertical) {
  engine::Object* camera = behaviourManager->playerCamera.get();
  if (!camera || !rb) return;
  Vec3 forward = camera->transform().forward();
  // Flattening removes the camera's pitch, so looking down does not tilt the character.
  forward.y = 0.0f;
  forward = forward.normalized();
  // A quarter turn about the vertical axis: forward (0, 0, 1) gives right (1, 0, 0).
  const Vec3 right{forward.z, 0.0f, -forward.x};
  const Vec3 targetDirection = forward * vertical + right * horizontal;
  if (behaviourManager->IsMoving() && targetDirection != Vec3{}) {
    const Quat targetRotation = Quat::lookRotation(targetDirection);
    rb->moveRotation(
        engine::slerp(rb->rotation(), targetRotation, behaviourManager->turnSmoothing));
    behaviourManager->SetLastDirection(targetDirection);
  }
}

void MoveBehaviour::JumpManagement() {
  Animator* anim = behaviourManager->GetAnim();
  if (!anim || !rb) return;
  engine::Input& input = engine::Input::of(engine());
  const float g = engine::PhysicsWorld::of(engine()).gravity().length();
  const bool dead = PlayerHealth::characterDead(object());
  if (!dead && input.buttonDown("Jump") && !anim->getBool(jumpBool) &&
      behaviourManager->IsGrounded()) {
    behaviourManager->LockTempBehaviour(behaviourCode);
    anim->setBool(jumpBool, true);
    // A jump from a standstill gets no impulse: the jump animation's hop lifts it.
    if (anim->getFloat(speedFloat) > 0.1f) {
      setFriction(0.0f);
      RemoveVerticalVelocity();
      // Take-off speed from v = √(2gh): gravity of 9.81 and a height of 1.5 give about 5.42 m/s.
      // Clearing the vertical speed first keeps earlier motion from altering the height.
      const float up =
          std::sqrt(2.0f * std::fabs(engine::PhysicsWorld::of(engine()).gravity().y) * jumpHeight);
      rb->addForce(Vec3::up() * up, engine::ForceMode::VelocityChange);
    }
  } else if (anim->getBool(jumpBool)) {
    // A character touching something gets no push, which would otherwise press it against a wall
    // in mid-air.
    if (!behaviourManager->IsGrounded() && !isColliding && behaviourManager->GetTempLockStatus()) {
      rb->addForce(transform().forward() * (jumpIntertialForce * g * sprintSpeed),
                   engine::ForceMode::Acceleration);
    }
    // Both conditions matter: just after take-off the ground test can still hold, and without the
    // falling test the jump would end at once.
    if (rb->velocity().y < 0.0f && behaviourManager->IsGrounded()) {
      anim->setBool(groundedBool, true);
      setFriction(0.6f);
      jump = false;
      anim->setBool(jumpBool, false);
      behaviourManager->UnlockTempBehaviour(behaviourCode);
    }
  } else {
    anim->setBool(attackBool, !dead && input.buttonDown("Attack"));
  }
}

void MoveBehaviour::RemoveVerticalVelocity() {
  Vec3 velocity = rb->velocity();
  velocity.y = 0.0f;
  rb->setVelocity(velocity);
}

void MoveBehaviour::setFriction(float friction) {
  if (auto* collider = getComponent<engine::Collider>()) collider->setFriction(friction, friction);
}

void MoveBehaviour::onContactBegin(const engine::Contact&) {
  isColliding = true;
}
void MoveBehaviour::onContactStay(const engine::Contact&) {
  isColliding = true;
}
void MoveBehaviour::onContactEnd(const engine::Contact&) {
  isColliding = false;
}

}  // namespace savanna
