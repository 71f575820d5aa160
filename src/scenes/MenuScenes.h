// The scenes outside a level: the first scene (the consent gate), the main
// menu with its screens, panels, store and daily bonus, and the mission panel
// scene "LevelSelection".
#pragma once

#include <string_view>

#include "scenes/Content.h"

namespace engine {
class Engine;
}

namespace savanna::scenes {

inline constexpr std::string_view kStarterScene = "Starter";
inline constexpr std::string_view kMainMenuScene = "MainMenuUI";
inline constexpr std::string_view kLevelSelectionScene = "LevelSelection";

void registerMenuScenes(engine::Engine& e, const content::Content& content);

}  // namespace savanna::scenes
