// The avatar animation of the rhinoceros (it turns with head attacks); see AvatarAnimation for the
// rules.
#pragma once

#include "level/AvatarAnimation.h"

namespace savanna {

class RhinocerosAnimations : public AvatarAnimation {
 public:
  RhinocerosAnimations();
};

}  // namespace savanna
