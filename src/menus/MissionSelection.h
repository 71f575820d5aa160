// The mode-choice screen: survival mode (the scene "ArabicScene" behind a
// loading panel with a slider), level mode (the scene "LevelSelection") and
// back (the scene "MainMenuUI").
#pragma once

#include <memory>
#include <string_view>

#include "platform/core/AsyncSceneLoad.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Slider.h"

namespace savanna {

class MissionSelection : public engine::Script {
 public:
  static constexpr std::string_view kSurvivalScene = "ArabicScene";
  static constexpr std::string_view kLevelScene = "LevelSelection";
  static constexpr std::string_view kMainMenuScene = "MainMenuUI";

  engine::Ref<engine::Object> loadingPanel;  // shown while the survival scene loads
  engine::Ref<engine::Slider> LoadingBar;    // load progress, 0 to 1

  // Loads the survival scene behind the loading panel.
  void LoadSurvivalMode();
  // Loads the level-selection scene at once.
  void LoadLevelMode();
  // Loads the main menu at once.
  void BackClicked();

  // The survival scene's load, once started.
  [[nodiscard]] std::shared_ptr<engine::AsyncSceneLoad> survivalLoad() const { return load_; }

 private:
  engine::Sequence loadSurvival();

  std::shared_ptr<engine::AsyncSceneLoad> load_;
};

}  // namespace savanna
