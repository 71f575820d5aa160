#include "app/GameContent.h"

#include <unistd.h>

#include <system_error>

namespace savanna::app {

namespace fs = std::filesystem;

GameSetup shippedGame() {
  return [](engine::Engine&, const fs::path& contentDir, std::string&, std::string& error) {
    error = contentDir.string() + ": the game's scenes are not part of this build yet";
    return false;
  };
}

fs::path defaultContentDir(const fs::path& programPath) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(programPath, ec);
  const fs::path dir = exe.parent_path();
  for (const fs::path& candidate :
       {dir / "content", dir.parent_path() / "share" / "savanna-hunt" / "content"}) {
    if (fs::is_directory(candidate, ec)) return candidate;
  }
  return fs::path(SAVANNA_SOURCE_CONTENT_DIR);
}

}  // namespace savanna::app
