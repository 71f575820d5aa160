// The base of the player character's movement behaviours: each registers with
// the behaviour manager on its object (BasicBehaviour), which runs the current
// one every physics step.
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace savanna {

class BasicBehaviour;

class GenericBehaviour : public engine::Script {
 public:
  // Animator parameter id of the speed ("Speed").
  int speedFloat = 0;
  // The manager on the same object.
  engine::Ref<BasicBehaviour> behaviourManager;
  // Identity of the behaviour in the manager, distinct per class.
  int behaviourCode = 0;
  // Whether sprinting is allowed while this behaviour runs.
  bool canSprint = true;

  // The behaviour's physics step (run by the manager); empty here.
  virtual void LocalFixedUpdate() {}
  // The behaviour's late frame (run by the manager); empty here.
  virtual void LocalLateUpdate() {}
  // Called when another behaviour starts overriding this one; empty here.
  virtual void OnOverride() {}
  // The behaviour's code.
  [[nodiscard]] int GetBehaviourCode() const { return behaviourCode; }
  // Whether sprinting is allowed while it runs.
  [[nodiscard]] bool AllowSprint() const { return canSprint; }

 protected:
  // Finds the manager and derives the code from the concrete class.
  void onCreate() override;
};

}  // namespace savanna
