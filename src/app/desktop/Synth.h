// The game's sounds, made by code: a clip's name picks its recipe (click,
// typing tick, hit thud, gunshot, growl, roar, menu and level music loops);
// any other name gets a soft blip. Peaks stay below −3 dBFS.
#pragma once

#include <string_view>
#include <vector>

namespace savanna::desktop {

// Mono samples at `rate` for a clip called `name` that lasts `seconds` (a
// recipe may be shorter; music fills the whole length, at least one bar).
[[nodiscard]] std::vector<float> synthesise(std::string_view name, double seconds, int rate);

}  // namespace savanna::desktop
