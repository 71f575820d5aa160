// The player character's behaviour manager: reads the joystick, feeds the
// animator, runs the current movement behaviour (or the overriding ones) every
// physics step, tests whether the character stands on the ground, and widens
// the camera's field of view while sprinting.
#pragma once

#include <string>
#include <vector>

#include "level/GenericBehaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

namespace savanna {

class CharacterLocomotion;
class ThirdPersonOrbitCamBasic;

class BasicBehaviour : public engine::Script {
 public:
  // ---- Editor data ---------------------------------------------------------------------
  // The camera that carries the orbit camera.
  engine::Ref<engine::Object> playerCamera;
  // Fraction of the remaining turn applied per physics step.
  float turnSmoothing = 0.06f;
  // Camera field of view while sprinting.
  float sprintFOV = 100.0f;
  // Name of the sprint button.
  std::string sprintButton = "Sprint";

  // ---- Run-time state -----------------------------------------------------------------
  // This frame's joystick axes.
  float h = 0.0f;
  float v = 0.0f;
  // Code of the running behaviour / of the default one / of the one holding the
  // temporary lock (0 when none).
  int currentBehaviour = 0;
  int defaultBehaviour = 0;
  int behaviourLocked = 0;
  // Last movement direction.
  engine::Vec3 lastDirection{};
  // The character's animator and the orbit camera on playerCamera.
  engine::Ref<engine::Animator> anim;
  engine::Ref<ThirdPersonOrbitCamBasic> camScript;
  // The sprint button is held / the sprint field of view is applied.
  bool sprint = false;
  bool changedFOV = false;
  // Animator parameter ids of "H" and "V".
  int hFloat = 0;
  int vFloat = 0;
  // Subscribed behaviours, and those overriding the others.
  std::vector<engine::Ref<GenericBehaviour>> behaviours;
  std::vector<engine::Ref<GenericBehaviour>> overridingBehaviours;
  // The character's body.
  engine::Ref<engine::Rigidbody> rBody;
  // Animator parameter id of "Grounded".
  int groundedBool = 0;
  // Half-size of the character's collider bounds at creation (the ground test's radius).
  engine::Vec3 colExtents{};
  // Editor reference; not consulted.
  engine::Ref<engine::Script> speedPlayer;

  // ---- Operations -------------------------------------------------------------------------
  // Appends `b` to the subscribed behaviours.
  void SubscribeBehaviour(GenericBehaviour* b);
  // Makes `code` the default and the current behaviour.
  void RegisterDefaultBehaviour(int code);
  // Makes `code` current while the default one runs.
  void RegisterBehaviour(int code);
  // Returns to the default behaviour if `code` is current.
  void UnregisterBehaviour(int code);
  // Lets `b` override the others; false if it already does.
  bool OverrideWithBehaviour(GenericBehaviour* b);
  // Stops `b` overriding; false if it did not.
  bool RevokeOverridingBehaviour(GenericBehaviour* b);
  // Whether any behaviour overrides (no argument) or `b` does.
  [[nodiscard]] bool IsOverriding(GenericBehaviour* b = nullptr) const;
  // Whether `code` is the current behaviour.
  [[nodiscard]] bool IsCurrentBehaviour(int code) const { return currentBehaviour == code; }
  // Whether a behaviour other than `behaviourCodeIgnoreSelf` holds the lock.
  [[nodiscard]] bool GetTempLockStatus(int behaviourCodeIgnoreSelf = 0) const;
  // Takes the lock when it is free.
  void LockTempBehaviour(int code);
  // Releases the lock when `code` holds it.
  void UnlockTempBehaviour(int code);
  // Whether the joystick is pushed at all / sideways.
  [[nodiscard]] bool IsMoving() const { return h != 0.0f || v != 0.0f; }
  [[nodiscard]] bool IsHorizontalMoving() const { return h != 0.0f; }
  // False when any subscribed or overriding behaviour forbids sprinting.
  [[nodiscard]] bool CanSprint() const;
  // Sprint held while moving and allowed.
  [[nodiscard]] virtual bool IsSprinting() const;
  // A sphere cast just below the character meets walkable ground (no steeper
  // than the slope limit of the character's CharacterLocomotion, when it has one).
  [[nodiscard]] bool IsGrounded();

  [[nodiscard]] float GetH() const { return h; }
  [[nodiscard]] float GetV() const { return v; }
  [[nodiscard]] ThirdPersonOrbitCamBasic* GetCamScript() const { return camScript.get(); }
  [[nodiscard]] engine::Rigidbody* GetRigidBody() const { return rBody.get(); }
  [[nodiscard]] engine::Animator* GetAnim() const { return anim.get(); }
  [[nodiscard]] int GetDefaultBehaviour() const { return defaultBehaviour; }
  [[nodiscard]] engine::Vec3 GetLastDirection() const { return lastDirection; }
  void SetLastDirection(engine::Vec3 direction) { lastDirection = direction; }
  // Do nothing.
  void getAllignment() {}
  void Repositioning() {}

 protected:
  void onCreate() override;
  void onFrame() override;
  void onPhysicsStep() override;
  void onLateFrame() override;

 private:
  // The behaviours that run this step: the current subscribed ones, or the overriding ones.
  template <class Fn>
  bool runSelection(Fn fn);

  engine::Ref<CharacterLocomotion> locomotion_;  // found on first need
};

}  // namespace savanna
