// The game's one entry point for a host: registers every scene and template
// from the content and names the scene to start with.
//
//   std::string first, error;
//   if (!savanna::scenes::setupGame(engine, contentDir, first, error)) exit 2 with error;
//   savanna::scenes::setNavCacheDirectory(dataDir / "navcache");   // optional
//   engine.loadScene(first);
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "scenes/Content.h"
#include "scenes/LevelTerrain.h"
#include "scenes/MenuScenes.h"

namespace engine {
class Engine;
}

namespace savanna::scenes {

// The scene a launch starts in: the consent gate.
inline constexpr std::string_view kFirstScene = kStarterScene;

// Registers every scene and template, and hands the content's links and daily
// rewards to the scripts and kits that read them. `content` must outlive every
// scene build of `e`.
void registerGame(engine::Engine& e, const content::Content& content);

// Loads and validates the content of `contentDir` (kept for the rest of the
// process), registers the game on `e` and names the first scene. On broken
// content returns false, registers nothing, and `error` names the file, the
// JSON path and the problem.
bool setupGame(engine::Engine& e, const std::filesystem::path& contentDir, std::string& firstScene,
               std::string& error);

}  // namespace savanna::scenes
