// The player character's default behaviour: walking and running relative to
// the camera, jumping with an upward velocity change, the push while airborne,
// and the claw-attack animation flag. The walking and running displacement
// itself comes from the character's animation (CharacterLocomotion).
#pragma once

#include <string>

#include "level/GenericBehaviour.h"
#include "platform/core/Ref.h"
#include "platform/physics/ContactListener.h"

namespace engine {
class Rigidbody;
}  // namespace engine

namespace savanna {

class PlayerWeapon3rdPerson;

class MoveBehaviour : public GenericBehaviour, public engine::ContactListener {
 public:
  // ---- Editor data ---------------------------------------------------------------------
  // Not consulted.
  engine::Ref<PlayerWeapon3rdPerson> playerWeapon3RdPersonObj;
  // Lower and upper bounds of the speed factor.
  float walkSpeed = 0.15f;
  float runSpeed = 1.0f;
  // Speed while sprinting; also scales the push in the air.
  float sprintSpeed = 2.0f;
  // Damping time of the animator's speed parameter.
  float speedDampTime = 0.1f;
  // Name of the jump button read by the per-frame check.
  std::string jumpButton = "Jump";
  // Not consulted (the attack reads the button "Attack").
  std::string attackButton = "attackClaws";
  // Height of a jump, in metres.
  float jumpHeight = 1.5f;
  // Forward push while airborne.
  float jumpIntertialForce = 10.0f;

  // ---- Run-time state -----------------------------------------------------------------
  // This step's speed value, and the speed factor within [walkSpeed, runSpeed].
  float speed = 0.0f;
  float speedSeeker = 0.0f;
  // Animator parameter ids of "Jump", "attackClaws" and "Grounded".
  int jumpBool = 0;
  int attackBool = 0;
  int groundedBool = 0;
  // A jump was requested (set by the jump button or jumpBtn(), cleared on landing).
  bool jump = false;
  // Not consulted.
  float speeddMove = 0.0f;
  // The character's body.
  engine::Ref<engine::Rigidbody> rb;
  // The character touches another collider.
  bool isColliding = false;

  // ---- Operations -------------------------------------------------------------------------
  // Requests a jump (offered to an on-screen jump button).
  void jumpBtn() { jump = true; }
  // Movement, then jumping and the claw attack (run by the manager each physics step).
  void LocalFixedUpdate() override;

  // Touching another collider sets isColliding; the end of a contact clears it.
  void onContactBegin(const engine::Contact& contact) override;
  void onContactStay(const engine::Contact& contact) override;
  void onContactEnd(const engine::Contact& contact) override;

 protected:
  void onFirstFrame() override;
  void onFrame() override;

 private:
  void MovementManagement(float horizontal, float vertical);
  void Rotating(float horizontal, float vertical);
  void JumpManagement();
  void RemoveVerticalVelocity();
  // Sets both frictions of the character's collider.
  void setFriction(float friction);
};

}  // namespace savanna
