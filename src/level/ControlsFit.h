// The level's on-screen controls fitted to what the player uses. The stick
// and the round buttons show while the last input was touch, or always, or
// never, as the "touchControls" setting says ("auto", "always", "never");
// hidden, they are not drawn and take no taps, and the world view is clear.
// Their captions name the bound key ("ATTACK  F") or the pad's button when
// the last input was the keyboard, the mouse or a gamepad, and the help key
// is named in a corner whenever a keyboard is in use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace engine {
class Text;
}

namespace savanna {

class ControlsFit : public engine::Script {
 public:
  struct Control {
    engine::Ref<engine::Object> object;
    engine::Ref<engine::Text> caption;  // nothing for the stick
    std::string label;                  // "ATTACK"
    std::string keySetting;             // "key.Attack"; empty: no key hint
    std::string padButton;              // "X"; empty: no pad hint
  };
  static constexpr std::string_view kHelpHint = "F1 HELP";

  std::vector<Control> controls;
  engine::Ref<engine::Object> helpHint;

  // Whether the touch controls show now.
  [[nodiscard]] bool touchControlsShown() const;

 protected:
  // Adds the fade each control is hidden by, and fits them at once (no frame
  // shows them before the first fit).
  void onCreate() override;
  void onFrame() override;

 private:
  void fit();
};

}  // namespace savanna
