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
};

[[nodiscard]] std::optional<std::filesystem::path> settingsFile();
// Reads the file; a missing file gives the defaults, a broken one the defaults
// and `warning` naming the file and the problem (the file is left as it is).
[[nodiscard]] DesktopSettings loadSettings(const std::filesystem::path& file, std::string& warning);
bool saveSettings(const std::filesystem::path& file, const DesktopSettings& s, std::string& error);

}  // namespace savanna::desktop
