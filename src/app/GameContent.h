// The game itself as the hosts start it: the content loaded and validated, and
// every scene and template registered.
#pragma once

#include <filesystem>

#include "app/GameSession.h"

namespace savanna::app {

// The GameSetup of the shipped game. Baked navigation meshes are kept in
// `navCache` when given (the first load of a level bakes it; later loads, in
// this run or the next, read it).
[[nodiscard]] GameSetup shippedGame(const std::filesystem::path& navCache = {});
// $XDG_CACHE_HOME/savanna-hunt/navmesh, or ~/.cache/savanna-hunt/navmesh; "" with neither.
[[nodiscard]] std::filesystem::path defaultNavCache();
// Where the content lies when --content is not given: next to the program
// (content/), in the install prefix (share/savanna-hunt/content), then the
// source tree it was built from.
[[nodiscard]] std::filesystem::path defaultContentDir(const std::filesystem::path& programPath);

}  // namespace savanna::app
