/*
 * Handles the mode buttons: level mode and back switch scenes directly, while survival loads
 * through a sequence that updates the slider once per frame.
 */
#include "menus/MissionSelection.h"

#include "menus/MenuButtons.h"
#include "platform/core/Engine.h"

namespace savanna {

void MissionSelection::LoadSurvivalMode() {
  playButtonClick();
  if (engine::Object* panel = loadingPanel.get()) panel->setActive(true);
  startSequence(loadSurvival());
}

void MissionSelection::LoadLevelMode() {
  playButtonClick();
  engine().loadScene(kLevelScene);
}

void MissionSelection::BackClicked() {
  playButtonClick();
  engine().loadScene(kMainMenuScene);
}

engine::Sequence MissionSelection::loadSurvival() {
  load_ = engine().loadSceneAsync(kSurvivalScene);
  // The local copy keeps this load alive for the loop even if another press replaces load_.
  const std::shared_ptr<engine::AsyncSceneLoad> load = load_;
  while (!load->isDone()) {
    if (engine::Slider* bar = LoadingBar.get()) bar->setValue(load->progress());
    co_await engine::nextFrame();
  }
}

}  // namespace savanna
