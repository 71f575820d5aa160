// The scene's own pause menu: shows and hides a pause panel placed in the
// scene, and offers home and restart, each behind a loading bar whose waits
// run in real time (so it fills while the game is frozen).
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace savanna {

class PauseMenuScript : public engine::Script {
 public:
  static constexpr std::string_view kMainMenuScene = "MainMenuUI";
  // Restart loads this scene whatever scene the level was played in.
  static constexpr std::string_view kRestartScene = "GamePlay";

  // The pause panel placed in the scene.
  engine::Ref<engine::Object> pausePanel;
  // The loading screen shown while a scene loads.
  engine::Ref<engine::Object> LoadingPanle;
  // The loading progress, filled 0 to 1.
  engine::Ref<engine::Image> LoadingBar;

  // Click, show the panel, freeze the game, ask for the pause ad.
  void pauseBtnClick();
  // Click, hide the panel, unfreeze the game.
  void closePauseBtnClick();
  // Unfreeze, then load "MainMenuUI" behind the loading screen.
  void HomeButtonClicked();
  // Unfreeze, then load "GamePlay" behind the loading screen.
  void restartButtonClicked();
  // Loads `name` asynchronously, filling LoadingBar every 0.1 s of real time.
  engine::Sequence LoadingLevel(std::string name);

  // Wires `button` to "pauseBtnClick", "closePauseBtnClick", "HomeButtonClicked" or
  // "restartButtonClicked"; the handler is named "PauseMenuScript.<operation>()".
  bool connectButton(engine::Button& button, std::string_view operation);
};

}  // namespace savanna
