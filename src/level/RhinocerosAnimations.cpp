/*
 * Hands the shared avatar animation eight clip names by position, two of them null.
 */
#include "level/RhinocerosAnimations.h"

namespace savanna {

RhinocerosAnimations::RhinocerosAnimations()
    : AvatarAnimation({"Walk", "Run", "Idle", nullptr, "Attack Head Right", "Attack Head Left",
                       "Walk Back", nullptr}) {}

}  // namespace savanna
