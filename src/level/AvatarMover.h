// Steers an avatar model that stands on a CharacterController: every frame the
// joystick's virtual axes become one controller move with gravity, before the
// avatar's animation script reads the controller's grounded answer.
//
//   "Vertical"    forward (> 0) or back (< 0) along the heading: below
//                 `runFrom` at `walkSpeed` × |V| / `runFrom`, above it at
//                 `runSpeed`; backwards never faster than `walkSpeed`
//   "Horizontal"  turns on the spot, `turnSpeed` degrees a second at full tilt
//
// Speeds are data (the scene sets them per character). While standing, the
// move presses down by `groundPress` so that walking down slopes and over
// small steps keeps the feet on the ground; in the air gravity builds up.
#pragma once

#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace engine {
class CharacterController;
}  // namespace engine

namespace savanna {

class AvatarMover : public engine::Script {
 public:
  // ---- Editor data ---------------------------------------------------------------------
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  // Ground speeds, m/s.
  float walkSpeed = 1.5f;
  float runSpeed = 4.5f;
  // Stick value from which it runs (the avatars' run clip starts above 0.75).
  float runFrom = 0.75f;
  // Turn rate at full sideways stick, degrees per second.
  float turnSpeed = 120.0f;
  // Downward speed while standing, m/s.
  float groundPress = 2.0f;

  // ---- Run-time state -----------------------------------------------------------------
  // The controller moved: on this object or below it, found on creation.
  engine::Ref<engine::CharacterController> cc;
  // Current fall speed (negative while falling), m/s.
  float fallSpeed = 0.0f;

  // The forward speed a stick value asks for, m/s.
  [[nodiscard]] float speedFor(float stick) const;

 protected:
  void onCreate() override;
  void onFrame() override;
};

}  // namespace savanna
