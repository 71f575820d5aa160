// The game itself as the hosts start it: the content loaded and validated, and
// every scene and template registered.
#pragma once

#include <filesystem>

#include "app/GameSession.h"

namespace savanna::app {

// The GameSetup of the shipped game.
[[nodiscard]] GameSetup shippedGame();
// Where the content lies when --content is not given: next to the program
// (content/), in the install prefix (share/savanna-hunt/content), then the
// source tree it was built from.
[[nodiscard]] std::filesystem::path defaultContentDir(const std::filesystem::path& programPath);

}  // namespace savanna::app
