/*
 * Hands the gorilla's animation names to AvatarAnimation, the last one null.
 */
#include "level/GorillaAnimations.h"

namespace savanna {

GorillaAnimations::GorillaAnimations()
    : AvatarAnimation({"Walk", "Run", "Idle", "Jump", "Walk", "Walk", "Walk Back", nullptr}) {}

}  // namespace savanna
