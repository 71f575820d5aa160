// The hunting scenes and what they spawn: "GamePlay-Light" (the selected
// mission's levels) and "ArabicScene" (the survival mission's levels), the
// creature templates "Animals/<kind>", the hunters' bullet and the hit effect.
#pragma once

#include <string_view>

#include "scenes/Content.h"

namespace engine {
class Engine;
}

namespace savanna::scenes {

inline constexpr std::string_view kHuntScene = "GamePlay-Light";
inline constexpr std::string_view kSurvivalScene = "ArabicScene";

// Physics layers of the level.
inline constexpr int kPlayerLayer = 9;
inline constexpr int kAnimalLayer = 10;

// Tags: creatures the player's attack hurts, and the hunters' side (their
// bullets pass through what carries it).
inline constexpr const char* kAnimalTag = "Animal";
inline constexpr const char* kEnemyTag = "Enemy";

void registerHuntScenes(engine::Engine& e, const content::Content& content);

}  // namespace savanna::scenes
