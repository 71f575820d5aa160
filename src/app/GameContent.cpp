/*
 * Turns a content directory into a running game's scenes and works out default paths. The setup
 * loads the content, registers scenes against it, then hands shared ownership out through
 * GameStart. A failed load returns false before the engine is touched.
 */
#include "app/GameContent.h"

#include <unistd.h>

#include "app/DataDir.h"
#include "scenes/ContentLoader.h"
#include "scenes/Game.h"

#include <system_error>

namespace savanna::app {

namespace fs = std::filesystem;

GameSetup shippedGame(const fs::path& navCache) {
  return [navCache](engine::Engine& e, const fs::path& contentDir, GameStart& start,
                    std::string& error) {
    auto content = content::loadContent(contentDir, error);
    if (!content) return false;
    auto held = std::make_shared<const content::Content>(std::move(*content));
    scenes::registerGame(e, *held);
    scenes::setNavCacheDirectory(navCache);
    start.firstScene = std::string(scenes::kFirstScene);
    start.keepAlive = held;
    return true;
  };
}

fs::path defaultNavCache() {
  auto dir = userDir("XDG_CACHE_HOME", ".cache");
  return dir ? *dir / "navmesh" : fs::path();
}

fs::path defaultContentDir(const fs::path& programPath) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // The fallback when the link cannot be read, as on a system without /proc.
  if (ec) exe = fs::absolute(programPath, ec);
  const fs::path dir = exe.parent_path();
  // A program at /usr/bin/game tries /usr/bin/content, then /usr/share/savanna-hunt/content.
  for (const fs::path& candidate :
       {dir / "content", dir.parent_path() / "share" / "savanna-hunt" / "content"}) {
    if (fs::is_directory(candidate, ec)) return candidate;
  }
  return fs::path(SAVANNA_SOURCE_CONTENT_DIR);
}

}  // namespace savanna::app
