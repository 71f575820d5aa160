#include "app/GameState.h"

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "progress/AnimalsStoreController.h"
#include "progress/MissionManager.h"
#include "progress/StoreManager.h"

namespace savanna::app {

nlohmann::json gameState(engine::Engine& engine) {
  nlohmann::json s;
  s["scene"] = engine.activeScene();
  s["time_scale"] = engine.timeScale();
  s["frame"] = engine.frameCount();
  engine::PrefStore& prefs = engine.prefs();
  auto* wallet = StoreManager::Instance();
  s["coins"] = wallet ? wallet->GetTotalCoins() : prefs.getInt(StoreManager::kTotalCoinsKey);
  auto* arsenal = AnimalsStoreController::Instance();
  s["grenades"] = arsenal ? arsenal->GetGrenadeCount()
                          : prefs.getInt(AnimalsStoreController::kTotalGrenadesKey);
  s["equipped"] = prefs.getString(AnimalsStoreController::kEquipedKey);
  if (auto* catalogue = MissionManager::Instance()) {
    std::string mission = catalogue->GetSelectedMission();
    s["mission"] = mission;
    s["level"] = catalogue->SelectedLevel + 1;
    s["unlocked"] = catalogue->GetunLockedLevels(mission);
  } else {
    s["mission"] = prefs.getString(MissionManager::kCurrentUnLockedMissionKey);
    s["level"] = nullptr;
  }
  return s;
}

}  // namespace savanna::app
