// Tilts its object once, on its first frame, so that its up direction follows
// the ground below it while it keeps its heading. With no ground below it
// the object keeps its rotation.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Script.h"

namespace savanna {

class alignwithground : public engine::Script {
 public:
  // The ground normal found below the object; (0, 0, 0) until found.
  engine::Vec3 GroundAngle{};
  // The object's forward direction when aligned.
  engine::Vec3 TurnDirection{};
  // The rotation applied.
  engine::Quat lookRotation{};

 protected:
  void onFirstFrame() override;
};

}  // namespace savanna
