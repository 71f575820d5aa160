// The scene's one access point to the off-screen indicator component: registers
// and unregisters targets with an indicator style id, in the level
// controller's font. Scene-local; a second controller leaves the shared
// instance as it is and stays.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/ProcessStatic.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/kits/OffScreenIndicator.h"

namespace savanna {

class OffScreenController : public engine::Script {
 public:
  // The indicator component; looked up in the scene when the controller is created.
  engine::Ref<engine::OffScreenIndicator> offScreenIndicator;

  // The shared controller; when none is set, the scene's first one (may be null).
  [[nodiscard]] static OffScreenController* Instance();

  // Registers `targetObject` with style `id`.
  void AddObjectToOffScreenIndicator(engine::Object* targetObject, int id);
  // Unregisters `targetObject`.
  void RemoveObjectFromOffScreenIndicator(engine::Object* targetObject);
  // The on-screen colour of style `index`.
  [[nodiscard]] engine::Color GetColorValue(int index);

 protected:
  void onCreate() override;

 private:
  // The indicator, falling back to the one on this object.
  engine::OffScreenIndicator* indicator();

  static inline engine::ProcessStatic<engine::Ref<OffScreenController>> _Instance{{}};
};

}  // namespace savanna
