// Reads and validates the game's content folder (links.json, creatures.json,
// characters.json, missions.json, levels.json, dailyRewards.json,
// banners.json, driving.json).
//
// Validation is whole: every member is known, every number lies in its range,
// every reference (mission, creature kind) resolves, names that are
// preference keys collide with nothing, and every required kind of a level can
// actually be spawned. The first problem found is reported as
// "<file>: <JSON pointer>: <problem>", e.g.
//   content/levels.json: /missions/0/levels/3/hunt/1/kind: unknown creature kind "zebraa"
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenes/Content.h"

namespace savanna::content {

// Loads every file of `dir`. On any problem returns nothing and sets `error`.
[[nodiscard]] std::optional<Content> loadContent(const std::filesystem::path& dir,
                                                 std::string& error);

// A file's text by its name in the folder ("levels.json"), or nothing when it
// cannot be read.
using FileReader = std::function<std::optional<std::string>(std::string_view leaf)>;
// The same checks over texts from `read`; errors name the files as in `dir`.
[[nodiscard]] std::optional<Content> parseContent(const std::filesystem::path& dir,
                                                  const FileReader& read, std::string& error);

// The preference keys the game itself uses; mission and gun names, which are
// keys too, must differ from all of them.
[[nodiscard]] const std::vector<std::string>& gamePreferenceKeys();

// The most required kinds a level may have: the hunting scenes' objective panels.
inline constexpr int kObjectivePanels = 4;

}  // namespace savanna::content
