// The desktop's own settings, kept apart from the game's preference store:
// window size, fullscreen, master volume and key bindings, in
// $XDG_CONFIG_HOME/savanna-hunt/settings.json (~/.config/... by default).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace savanna::desktop {

struct DesktopSettings {
  // Window sizes are held within these bounds, as the command line's --size is.
  static constexpr int kMinWidth = 320, kMinHeight = 240, kMaxSide = 16384;

  int width = 1280, height = 720;
  bool fullscreen = false;
  float volume = 1.0f;
  // The renderer's preset ("low", "medium", "high"); empty until measured.
  std::string quality;
  // Axis name → (negative key, positive key); button name → key (engine key names).
  std::map<std::string, std::pair<std::string, std::string>> axes = {{"Horizontal", {"A", "D"}},
                                                                     {"Vertical", {"S", "W"}}};
  std::map<std::string, std::string> buttons = {
      {"Jump", "Space"}, {"Attack", "E"}, {"Sprint", "LeftShift"}};
  // Members this version does not know, as JSON text, written back unchanged.
  std::map<std::string, std::string> unknown;
  // Set when the file failed to load and could not be set aside: saving then
  // refuses to write over it.
  bool keepFile = false;
};

[[nodiscard]] std::optional<std::filesystem::path> settingsFile();
// Reads the file. A missing file gives the defaults. A broken one gives the
// defaults and `warning` naming the file and the problem; the broken file is
// renamed to settings.json.bad (or .bad.2, ...) so that nothing the player
// wrote is lost, and when that fails the result is marked `keepFile`. A size
// outside the bounds is brought within them, with a warning.
[[nodiscard]] DesktopSettings loadSettings(const std::filesystem::path& file, std::string& warning);
// Writes through a temporary file and a rename; refuses settings marked `keepFile`.
bool saveSettings(const std::filesystem::path& file, const DesktopSettings& s, std::string& error);

}  // namespace savanna::desktop
