// The avatar animation of the tiger; see AvatarAnimation for the rules.
#pragma once

#include "level/AvatarAnimation.h"

namespace savanna {

class TigerAnimations : public AvatarAnimation {
 public:
  TigerAnimations();
  // Set to false on the first frame; nothing else consults it.
  bool jumpBtn = false;

 protected:
  void onFirstFrame() override;
};

}  // namespace savanna
