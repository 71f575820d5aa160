// The avatar animation of the lion (it plays "GetHit" while airborne); see AvatarAnimation for the
// rules.
#pragma once

#include "level/AvatarAnimation.h"

namespace savanna {

class LionAnimation : public AvatarAnimation {
 public:
  LionAnimation();
};

}  // namespace savanna
