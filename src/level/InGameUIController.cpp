/*
 * Builds and switches the in-level panels, and stops or restarts game time around them. The two
 * level-end sequences wait, build a result panel through buildPanel and start its reveal; the
 * completion one also advances the mission progress first. PauseMenu and the grenade offer set the
 * time scale to 0, and Home or ResumeGameAfterVideo sets it back to 1. Buttons reach these
 * operations by name through connectButton.
 */
#include "level/InGameUIController.h"

#include <string>
#include "platform/ui/Shown.h"

#include "ads/UltimatePluginManager.h"
#include "level/BaseUI.h"
#include "level/InGameController.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/ButtonWiring.h"
#include "progress/ClickSound.h"
#include "progress/MissionManager.h"

namespace savanna {

void InGameUIController::onFirstFrame() {
  if (InGameController* coordinator = InGameController::Instance()) {
    coordinator->ref_InGameUIController = this;
  }
}

engine::Object* InGameUIController::buildPanel(std::string_view path) {
  // The template is checked first, so an unknown path gives null, which then replaces the previous
  // panel in currentPanel and is logged.
  engine::Object* panel =
      engine().hasTemplate(path) ? engine().instantiate(path, Canvas_Ref.get()) : nullptr;
  currentPanel = panel;
  if (!panel) {
    engine::Log::error("InGameUIController: no panel template at \"" + std::string(path) + "\"");
  }
  return panel;
}

void InGameUIController::startReveal(engine::Object& panel, std::string_view status) {
  if (BaseUI* result = panel.getComponentInChildren<BaseUI>(true)) {
    startSequence(result->GameStatusUI(std::string(status)));
  }
}

engine::Sequence InGameUIController::MissionCompleted() {
  // This is game time, so the wait stands still while the time scale is 0.
  co_await engine::waitSeconds(kCompletedDelay);
  // The reveal pays the reward as it starts, so the unlock and the reward are saved together.
  engine::PrefStore::Scope levelEnd(engine().prefs());
  if (MissionManager* missions = MissionManager::Instance()) {
    // The first mission's count, whatever mission is being played, and before it advances.
    // An empty catalogue counts as nothing unlocked.
    const int unlocked = missions->TotalMissions.empty()
                             ? 0
                             : missions->GetunLockedLevels(missions->TotalMissions[0].MissionName);
    // Three unlocked levels lead to level selection; none, or an empty catalogue, leads to mission
    // selection. SetNextLevel must follow, since it could change the count just read.
    missions->CurrentMenu = std::string(unlocked != 0 ? kLevelSelection : kMissionSelection);
    missions->SetNextLevel();
  }
  if (engine::Object* panel = buildPanel(kMissionCompletedPath)) startReveal(*panel, kComplete);
}

engine::Sequence InGameUIController::LevelFailed() {
  co_await engine::waitSeconds(kFailedDelay);
  if (engine::Object* panel = buildPanel(kMissionFailedPath)) startReveal(*panel, kFailed);
}

void InGameUIController::PauseMenu() {
  playButtonClick();
  engine::Object* panel = buildPanel(kPausePanelPath);
  // Leaves before the time scale changes, so a missing template does not freeze the game with no
  // panel on screen.
  if (!panel) return;
  if (BaseUI* pause = panel->getComponentInChildren<BaseUI>(true)) setShown(pause->PanelRoot, true);
  if (UltimatePluginManager* ads = UltimatePluginManager::Instance()) ads->ShowPauseMenuAd();
  engine().setTimeScale(0.0);
}

void InGameUIController::Home() {
  // PauseMenu leaves the scale at 0; it is restored before the load so that the main menu does not
  // start frozen.
  engine().setTimeScale(1.0);
  engine().loadScene(kMainMenuScene);
}

void InGameUIController::OpenGrenadeVideoPanel() {
  // Notices left from an earlier offer are hidden first, so a repeated offer starts with just the
  // offer and its root showing. Time then stays stopped until ResumeGameAfterVideo.
  setShown(VideoNotAvaiblePanel, false);
  setShown(VideoSuccessfulPanle, false);
  setShown(GrenadeVideoPanel, true);
  setShown(VideoPanelRoot, true);
  engine().setTimeScale(0.0);
}

void InGameUIController::WatchVideoToGetGrenade() {
  // Without the ad placement manager there is no video to offer.
  UltimatePluginManager* ads = UltimatePluginManager::Instance();
  if (ads && ads->isAnyRewardedVideoAvailable(std::string(kGrenadeReward))) return;
  // The notice replaces the offer's root, while GrenadeVideoPanel itself stays shown until
  // ResumeGameAfterVideo hides it.
  setShown(VideoPanelRoot, false);
  setShown(VideoSuccessfulPanle, false);
  setShown(VideoNotAvaiblePanel, true);
}

void InGameUIController::OpenVideoSuccessful() {
  setShown(VideoNotAvaiblePanel, false);
  setShown(VideoPanelRoot, false);
  setShown(VideoSuccessfulPanle, true);
}

void InGameUIController::ResumeGameAfterVideo() {
  playButtonClick();
  setShown(VideoNotAvaiblePanel, false);
  setShown(GrenadeVideoPanel, false);
  setShown(VideoSuccessfulPanle, false);
  engine().setTimeScale(1.0);
}

bool InGameUIController::connectButton(engine::Button& button, std::string_view operation) {
  // The strings are what callers pass to connectButton, so a new button operation needs a row
  // here, and renaming a method does not change its string.
  static constexpr engine::ButtonOperation<InGameUIController> kOperations[] = {
      {"PauseMenu", &InGameUIController::PauseMenu},
      {"Home", &InGameUIController::Home},
      {"OpenGrenadeVideoPanel", &InGameUIController::OpenGrenadeVideoPanel},
      {"WatchVideoToGetGrenade", &InGameUIController::WatchVideoToGetGrenade},
      {"OpenVideoSuccessful", &InGameUIController::OpenVideoSuccessful},
      {"ResumeGameAfterVideo", &InGameUIController::ResumeGameAfterVideo},
  };
  return connectOperation(*this, "InGameUIController", button, operation, kOperations);
}

}  // namespace savanna
