// The settings screen's controls over the player's settings (the host's
// settings by name): volume and look-speed bars dragged or stepped by their
// − and + buttons, invert look, the quality preset, the window's mode and size, when
// the touch controls show, and a row per action with its key. Clicking a key
// row waits for the next key pressed, which becomes that action's key (an
// action that had that key takes the row's old one); Escape cancels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace savanna {

class SettingsScreen : public engine::Script {
 public:
  // A bar over a float setting.
  struct Bar {
    std::string setting;  // "musicVolume", "effectsVolume", "lookSpeed"
    float low = 0, high = 1, step = 0.1f, fallback = 1;
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> value;  // "70%" or "1.5"
  };
  // A button that steps through words of a string setting (or ON / OFF of a bool).
  struct Choice {
    std::string setting;              // "quality", "fullscreen", "size", "touchControls", ...
    std::vector<std::string> words;   // the setting's values, in order; empty for a bool
    std::vector<std::string> shown;   // what the button says for each
    engine::Ref<engine::Text> value;  // the button's caption
  };
  // An action's key.
  struct KeyRow {
    std::string setting;  // "key.Jump", "key.Vertical+", ...
    engine::Ref<engine::Text> value;
  };
  // Shown while waiting for a key.
  static constexpr std::string_view kPrompt = "PRESS THE NEW KEY";

  std::vector<Bar> bars;
  std::vector<Choice> choices;
  std::vector<KeyRow> keys;
  engine::Ref<engine::Text> prompt;

  // The bar `index` one step down or up.
  void StepBar(size_t index, int direction);
  // The bar `index` set to `value` (where it was dragged to), kept to whole steps.
  void SetBar(size_t index, float value);
  // The choice `index` to its next word.
  void NextChoice(size_t index);
  // Waits for the next key for the row `index`.
  void ListenForKey(size_t index);
  // Stops waiting; nothing changes.
  void CancelListening();
  [[nodiscard]] bool listening() const { return listening_ >= 0; }
  // Shows what the settings hold now.
  void Refresh();

  // "SHIFT" for "LeftShift", "2" for "Num2": a key as the screen and the HUD name it.
  [[nodiscard]] static std::string keyCaption(std::string_view keyName);

 protected:
  void onEnable() override;
  void onDisable() override;
  // Takes the waited-for key.
  void onFrame() override;

 private:
  int listening_ = -1;
};

}  // namespace savanna
