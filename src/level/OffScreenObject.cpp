/*
 * Carries one target through a delayed registration and its removal. Enabling starts the wait, and
 * death or destruction ends it or undoes its result; the flags make a second start or a second
 * removal do nothing.
 */
#include "level/OffScreenObject.h"

#include "level/OffScreenController.h"

namespace savanna {

void OffScreenObject::onEnable() {
  ShowOnScreenTarget();
}

void OffScreenObject::onDestroy() {
  RemoveObjectFromScreenAfterDead();
}

// Registration and removal both ask here, so the two settings must not change in between, or the
// removal would name another object.
engine::Object* OffScreenObject::indicatedTarget() {
  if (useThisTransform && parentTransform) return parentTransform.get();
  return &object();
}

void OffScreenObject::ShowOnScreenTarget() {
  if (isOnScreen) return;
  isOnScreen = true;
  pending_ = startSequence(ShowTargetOnScreen());
}

engine::Sequence OffScreenObject::ShowTargetOnScreen() {
  co_await engine::waitSeconds(kRegisterDelay);
  // The wait is over, so a later removal must unregister the target and no longer stop this
  // sequence.
  pending_ = 0;
  LoadedOnScreenTarget();
  co_await engine::nextFrame();
}

void OffScreenObject::LoadedOnScreenTarget() {
  isRemoved = false;
  OffScreenController* controller = OffScreenController::Instance();
  if (!controller) return;
  controller->AddObjectToOffScreenIndicator(indicatedTarget(), offScreenIndex);
}

void OffScreenObject::RemoveObjectFromScreenAfterDead() {
  // A creature that dies during its wait is not registered when the wait ends.
  if (pending_ != 0) {
    stopSequence(pending_);
    pending_ = 0;
  }
  OffScreenController* controller = OffScreenController::Instance();
  if (!controller || isRemoved) return;
  if (controller->offScreenIndicator)
    controller->offScreenIndicator->removeTarget(indicatedTarget());
  isOnScreen = false;
  isRemoved = true;
}

}  // namespace savanna
