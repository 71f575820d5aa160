// The avatar animation of the white tiger (lower-case names but its backwards clip "Walk"); see
// AvatarAnimation for the rules.
#pragma once

#include "level/AvatarAnimation.h"

namespace savanna {

class WhiteTigerAnimations : public AvatarAnimation {
 public:
  WhiteTigerAnimations();
  // Set to false on the first frame; nothing else consults it.
  bool jumpBtn = false;

 protected:
  void onFirstFrame() override;
};

}  // namespace savanna
