/*
 * Hands the shared avatar animation the lion's names, the last null.
 */
#include "level/LionAnimation.h"

namespace savanna {

LionAnimation::LionAnimation()
    : AvatarAnimation(
          {"Walk", "Run", "IdleBreathe", "GetHit", "Walk", "Walk", "WalkBack", nullptr}) {}

}  // namespace savanna
