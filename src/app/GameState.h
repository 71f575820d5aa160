// The game's state as the automation driver and the autoplay bot report it:
// the scene, time scale, wallet, grenades, selected mission and level, and in
// a level the tally, clock and health.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Engine;
}

namespace savanna::app {

[[nodiscard]] nlohmann::json gameState(engine::Engine& engine);

}  // namespace savanna::app
