// The scenes outside a level: the first scene (the consent gate) and the main
// menu with its screens, panels, store and daily bonus.
#pragma once

#include <string_view>

#include "scenes/Content.h"

namespace engine {
class Engine;
}

namespace savanna::scenes {

inline constexpr std::string_view kStarterScene = "Starter";
inline constexpr std::string_view kMainMenuScene = "MainMenuUI";

void registerMenuScenes(engine::Engine& e, const content::Content& content);

}  // namespace savanna::scenes
