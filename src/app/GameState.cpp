/*
 * Takes a snapshot of the game as one flat JSON object. Live managers are asked first; where the
 * wallet, arsenal or mission catalogue does not exist, saved preferences stand in. Keys about the
 * hunt and the player appear only while their objects exist, so a reader must allow for missing
 * keys.
 */
#include "app/GameState.h"

#include <nlohmann/json.hpp>

#include "level/GameManager.h"
#include "level/LevelManager.h"
#include "level/PlayerHealth.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Text.h"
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
  // The live count wins over the stored one whenever the wallet exists.
  s["coins"] = wallet ? wallet->GetTotalCoins() : prefs.getInt(StoreManager::kTotalCoinsKey);
  auto* arsenal = AnimalsStoreController::Instance();
  s["grenades"] = arsenal ? arsenal->GetGrenadeCount()
                          : prefs.getInt(AnimalsStoreController::kTotalGrenadesKey);
  s["equipped"] = prefs.getString(AnimalsStoreController::kEquipedKey);
  if (auto* catalogue = MissionManager::Instance()) {
    std::string mission = catalogue->GetSelectedMission();
    s["mission"] = mission;
    // SelectedLevel counts from 0 and the answer from 1, so 0 is reported as level 1.
    s["level"] = catalogue->SelectedLevel + 1;
    s["unlocked"] = catalogue->GetunLockedLevels(mission);
  } else {
    s["mission"] = prefs.getString(MissionManager::kCurrentUnLockedMissionKey);
    // Without the catalogue the level is an explicit null, and "unlocked" is left out.
    s["level"] = nullptr;
  }
  if (GameManager* level = GameManager::Instance()) {
    s["kills"] = level->totalTargetsKill;
    // A level can exist without its tally; then "remaining", "clock", "timed" and "hunt" are
    // absent, while "kills", "complete" and "failed" are still given.
    if (LevelManager* tally = level->levelManager.get()) {
      s["remaining"] = tally->remainingTotal();
      s["clock"] = tally->timeTxt ? tally->timeTxt->text() : std::string();
      s["timed"] = tally->isTimeRequired;
      nlohmann::json hunt = nlohmann::json::array();
      // One entry for each hunt target, with the kind as its enum number. A target of 5 with 2
      // left gives required 5, remaining 2.
      for (const auto& h : tally->totalHunt)
        hunt.push_back({{"kind", static_cast<int>(h.type)},
                        {"required", h.totalHuntCount},
                        {"remaining", tally->remainingOf(h.type)}});
      s["hunt"] = std::move(hunt);
    }
    if (engine::Object* player = level->PlayerObject.get()) {
      if (auto* health = player->getComponent<PlayerHealth>()) {
        s["health"] = health->currentHealth;
        s["dead"] = health->isDead;
      }
    }
    s["complete"] = level->isMissionComplete;
    s["failed"] = level->isGameOver;
  }
  return s;
}

}  // namespace savanna::app
