// Keeps the desktop settings and the engine's host settings as one: the
// loaded file is published to the game's scenes at the start; every change a
// scene makes is checked, taken into the settings, applied (key bindings at
// once, the rest by the host's hook) and saved to the file. A change that is
// refused is set back, so the scenes show what is really in force.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/desktop/Settings.h"

namespace engine {
class Engine;
}

namespace savanna::desktop {

class SettingsLink {
 public:
  SettingsLink(engine::Engine& engine, DesktopSettings& settings,
               std::optional<std::filesystem::path> file);
  ~SettingsLink();
  SettingsLink(const SettingsLink&) = delete;
  SettingsLink& operator=(const SettingsLink&) = delete;

  // Called with the member's name after a change was taken in.
  std::function<void(const std::string& name)> onApplied;
  // Binds the settings' keys on the engine's kit (a warning is logged when one is unknown).
  void applyKeys();
  // Publishes the settings again (after the host changed them itself, e.g. the window size).
  void republish();
  // Writes the file now; false (logged) when it could not be written.
  bool save();

 private:
  void changed(const std::string& name);

  engine::Engine& engine_;
  DesktopSettings& settings_;
  std::optional<std::filesystem::path> file_;
  int subscription_ = 0;
  bool reverting_ = false;
};

}  // namespace savanna::desktop
