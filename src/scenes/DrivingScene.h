// The driving mode: the scene "GamePlay" and its layouts "Level1".."Level16".
#pragma once

#include <string_view>

#include "scenes/Content.h"

namespace engine {
class Engine;
}

namespace savanna::scenes {

inline constexpr std::string_view kDrivingScene = "GamePlay";

void registerDrivingScene(engine::Engine& e, const content::Content& content);

}  // namespace savanna::scenes
