// The desktop's own settings, kept apart from the game's preference store:
// window size and mode, volumes, looking, the renderer's preset, the touch
// controls, whether the first level's teaching was done, and key bindings, in
// $XDG_CONFIG_HOME/savanna-hunt/settings.json (~/.config/... by default).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace engine {
class HostSettings;
class TouchJoystickKit;
}  // namespace engine

namespace savanna::desktop {

struct DesktopSettings {
  // Window sizes are held within these bounds, as the command line's --size is.
  static constexpr int kMinWidth = 320, kMinHeight = 240, kMaxSide = 16384;

  int width = 1280, height = 720;
  bool fullscreen = false;
  float volume = 1.0f;  // over everything
  float musicVolume = 1.0f, effectsVolume = 1.0f;
  // Mouse look: a factor on the pointer's movement, and the vertical turned over.
  float lookSpeed = 1.0f;
  bool invertLook = false;
  // The renderer's preset ("low", "medium", "high"); empty until measured.
  std::string quality;
  // The on-screen stick and round buttons: "auto" (while the last input was
  // touch), "always" or "never".
  std::string touchControls = "auto";
  // The first level's step-by-step controls were finished or skipped.
  bool tutorialDone = false;
  // Axis name → (negative key, positive key); button name → key (engine key names).
  // The arrows always move and E always attacks as well; "Grenade" is the
  // grenade control's key and "Look" turns the mouse look on and off.
  std::map<std::string, std::pair<std::string, std::string>> axes = {{"Horizontal", {"A", "D"}},
                                                                     {"Vertical", {"S", "W"}}};
  std::map<std::string, std::string> buttons = {{"Jump", "Space"},
                                                {"Attack", "F"},
                                                {"Sprint", "LeftShift"},
                                                {"Grenade", "G"},
                                                {"Look", "Tab"}};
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

// The settings as the game's scenes read them: each plain member under its
// own name ("musicVolume", "tutorialDone", ...), each key binding as
// "key.<button>" and "key.<axis>-" / "key.<axis>+". Told no one.
void publishSettings(const DesktopSettings& s, engine::HostSettings& host);
// Takes the published value `name` back into `s`, checked as the file's
// member is; false (with `error`) when it is refused or names nothing here.
bool absorbSetting(const engine::HostSettings& host, const std::string& name, DesktopSettings& s,
                   std::string& error);
// Binds the settings' keys on the kit (with the arrows and E besides); false
// with `warning` when a key is unknown, and then the kit keeps what it had.
bool applyKeyBindings(const DesktopSettings& s, engine::TouchJoystickKit& kit,
                      std::string& warning);

}  // namespace savanna::desktop
