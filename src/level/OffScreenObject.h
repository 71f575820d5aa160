// Puts its creature (or other target) on the off-screen indicator 2 s of game
// time after it is enabled, and takes it off once when the creature dies or
// the object is destroyed.
#pragma once

#include <cstdint>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace savanna {

class OffScreenObject : public engine::Script {
 public:
  // Seconds of game time from enabling to registration.
  static constexpr double kRegisterDelay = 2.0;

  int32_t offScreenIndex = 0;     // indicator style id
  bool useThisTransform = false;  // with parentTransform set: indicate parentTransform
  engine::Ref<engine::Object> parentTransform;
  bool isOnScreen = false;  // a registration was started and not undone
  bool isRemoved = false;   // unregistered since the last registration

  // Starts the delayed registration unless one is already under way.
  void ShowOnScreenTarget();
  // Registers the indicated target now.
  void LoadedOnScreenTarget();
  // Unregisters the indicated target once; a pending registration is dropped.
  void RemoveObjectFromScreenAfterDead();
  // The object the indicator points at.
  [[nodiscard]] engine::Object* indicatedTarget();

 protected:
  void onEnable() override;
  void onDestroy() override;

 private:
  engine::Sequence ShowTargetOnScreen();

  engine::SequenceId pending_ = 0;
};

}  // namespace savanna
