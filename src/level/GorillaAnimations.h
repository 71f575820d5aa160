// The avatar animation of the gorilla; see AvatarAnimation for the rules.
#pragma once

#include "level/AvatarAnimation.h"

namespace savanna {

class GorillaAnimations : public AvatarAnimation {
 public:
  GorillaAnimations();
};

}  // namespace savanna
