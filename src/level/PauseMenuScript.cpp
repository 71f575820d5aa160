/*
 * Runs a pause menu around the engine's time scale: pausing sets it to 0, and closing, home and
 * restart set it back to 1. Home and restart also share LoadingLevel, which follows a scene load
 * on the bar until it is done. Buttons reach the handlers by name through connectButton.
 */
#include "level/PauseMenuScript.h"

#include "ads/UltimatePluginManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/ButtonWiring.h"
#include "platform/ui/LoadingProgress.h"
#include "progress/ClickSound.h"

namespace savanna {

void PauseMenuScript::pauseBtnClick() {
  playButtonClick();
  if (pausePanel) pausePanel->setActive(true);
  engine().setTimeScale(0.0);
  if (UltimatePluginManager* ads = UltimatePluginManager::Instance()) ads->ShowPauseMenuAd();
}

void PauseMenuScript::closePauseBtnClick() {
  playButtonClick();
  if (pausePanel) pausePanel->setActive(false);
  engine().setTimeScale(1.0);
}

void PauseMenuScript::HomeButtonClicked() {
  playButtonClick();
  engine().setTimeScale(1.0);
  // A second press ends the sequence of the first, so two loads never drive the bar together.
  stopAllSequences();
  if (LoadingPanle) LoadingPanle->setActive(true);
  startSequence(LoadingLevel(std::string(kMainMenuScene)));
}

void PauseMenuScript::restartButtonClicked() {
  engine().setTimeScale(1.0);
  playButtonClick();
  stopAllSequences();
  if (LoadingPanle) LoadingPanle->setActive(true);
  startSequence(LoadingLevel(std::string(kRestartScene)));
}

engine::Sequence PauseMenuScript::LoadingLevel(std::string name) {
  co_await showLoadProgress(engine().loadSceneAsync(name), LoadingBar);
  // Comes after the load has finished, when assets used by the scene left behind may have no user
  // any more.
  engine().releaseUnusedAssets();
  co_await engine::nextFrame();
}

bool PauseMenuScript::connectButton(engine::Button& button, std::string_view operation) {
  // A handler has to be listed here to be wired by name.
  static constexpr engine::ButtonOperation<PauseMenuScript> kOperations[] = {
      {"pauseBtnClick", &PauseMenuScript::pauseBtnClick},
      {"closePauseBtnClick", &PauseMenuScript::closePauseBtnClick},
      {"HomeButtonClicked", &PauseMenuScript::HomeButtonClicked},
      {"restartButtonClicked", &PauseMenuScript::restartButtonClicked},
  };
  return connectOperation(*this, "PauseMenuScript", button, operation, kOperations);
}

}  // namespace savanna
