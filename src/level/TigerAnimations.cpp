/*
 * Supplies clip names by position, with Walk filling slots five to seven, and clears jumpBtn
 * before the base start-up.
 */
#include "level/TigerAnimations.h"

namespace savanna {

TigerAnimations::TigerAnimations()
    : AvatarAnimation({"Walk", "Run", "Idle", nullptr, "Walk", "Walk", "Walk", "Jump"}) {}

void TigerAnimations::onFirstFrame() {
  jumpBtn = false;
  AvatarAnimation::onFirstFrame();
}

}  // namespace savanna
