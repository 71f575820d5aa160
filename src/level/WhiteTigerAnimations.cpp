/*
 * Passes walk in slots five and six but Walk in the seventh; jumpBtn is cleared before the base
 * start-up.
 */
#include "level/WhiteTigerAnimations.h"

namespace savanna {

WhiteTigerAnimations::WhiteTigerAnimations()
    : AvatarAnimation({"walk", "run", "idle", nullptr, "walk", "walk", "Walk", "jump"}) {}

void WhiteTigerAnimations::onFirstFrame() {
  jumpBtn = false;
  AvatarAnimation::onFirstFrame();
}

}  // namespace savanna
