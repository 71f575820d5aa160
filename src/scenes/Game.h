// The game's one entry point for a host: registers every scene and template
// from the content and names the scene to start with.
//
//   auto content = savanna::content::loadContent(dir, error);   // exit 2 on failure
//   savanna::scenes::registerGame(engine, *content);            // content outlives engine use
//   engine.loadScene(savanna::scenes::kFirstScene);
#pragma once

#include <string_view>

#include "scenes/Content.h"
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

}  // namespace savanna::scenes
