// The first scene's consent gate: asks once per installation for consent to
// the privacy policy, then creates the persistent managers and loads the main
// menu behind a loading bar. On its first frame it also switches the debug log
// off for the process and keeps the screen from sleeping.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/AsyncSceneLoad.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Image.h"

namespace savanna {

class StarterScriptConsent : public engine::Script {
 public:
  // Preference key of the consent state.
  static constexpr std::string_view kPrivacyPolicyKey = "PrivacyPolicy";
  // The state once the player accepted.
  static constexpr std::string_view kConsented = "Consented";
  // The state written on the first launch.
  static constexpr std::string_view kConsentRequired = "consentRequired";
  // The scene loaded behind the bar.
  static constexpr std::string_view kMainMenuScene = "MainMenuUI";
  // Seconds of real time: after creating the managers, after starting the load,
  // and between two polls of the load.
  static constexpr double kManagersWait = 0.5;
  static constexpr double kLoadStartWait = 0.2;
  static constexpr double kPollInterval = 0.1;
  // Progress from which the loaded scene may replace this one.
  static constexpr float kActivationProgress = 0.9f;

  std::string pluginMangers;                 // template of the persistent managers
  engine::Ref<engine::Object> panel;         // the consent panel (Read, Accept)
  engine::Ref<engine::Object> loadingPanel;  // the loading screen
  engine::Ref<engine::Image> loadingFiller;  // the loading bar, 0 to 1

  // Opens the privacy-policy page; stores nothing.
  void ReadBtnClicked();
  // Stores the consent and starts loading.
  void AcceptBtnClicked();
  // Starts the loading sequence (once).
  void LoadingScene();

  // The main menu's load, once started.
  [[nodiscard]] std::shared_ptr<engine::AsyncSceneLoad> menuLoad() const { return load_; }

 protected:
  // Writes the first-launch consent state; hides the loading screen.
  void onCreate() override;
  // Debug log off, screen never sleeps, then the panel or the loading.
  void onFirstFrame() override;

 private:
  engine::Sequence loading();

  bool loading_ = false;
  std::shared_ptr<engine::AsyncSceneLoad> load_;
};

}  // namespace savanna
