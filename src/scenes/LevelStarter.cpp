/*
 * Guards the start of a level so that it happens once, then hands over to a sequence that waits
 * half a second and loads the scene while the bar shows progress.
 */
#include "scenes/LevelStarter.h"

#include <string>

#include "ads/UltimatePluginManager.h"
#include "menus/MenuButtons.h"
#include "platform/core/Engine.h"
#include "platform/ui/LoadingProgress.h"
#include "progress/MissionManager.h"

namespace savanna::scenes {

void LevelStarter::StartSelectedLevel() {
  if (started_) return;
  MissionManager* missions = MissionManager::Instance();
  if (!missions) return;
  std::string scene = missions->GetSceneName();
  if (scene.empty()) return;
  // Set only after the manager and a scene name are found, so a call that stopped earlier can be
  // repeated.
  started_ = true;
  playButtonClick();
  if (UltimatePluginManager* ads = UltimatePluginManager::Instance()) ads->LevelLoadingAd();
  if (engine::Object* panel = LoadingPanle.get()) panel->setActive(true);
  startSequence(load(std::move(scene)));
}

engine::Sequence LevelStarter::load(std::string scene) {
  co_await engine::waitRealSeconds(0.5);
  co_await showLoadProgress(engine().loadSceneAsync(scene), LoadingBar);
}

}  // namespace savanna::scenes
