/*
 * Shows the menu tutorial one step at a time, and only to a player whose equipped weapon is
 * kShowFor when the menu starts. index selects the entry of AllButtons; ShowNextStep advances it
 * and starts ShowTutorial, which hides all steps, waits, then reveals the current one.
 * ForVideoUnlockAll ends the tutorial and grants everything at once.
 */
#include "menus/MainMenuTutorial.h"

#include <algorithm>

#include "ads/UltimatePluginManager.h"
#include "menus/MainUIController.h"
#include "menus/WeaponSelectionUI.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "progress/AnimalsStoreController.h"
#include "progress/StoreManager.h"

namespace savanna {

void MainMenuTutorial::onFirstFrame() {
  AnimalsStoreController* arsenal = AnimalsStoreController::Instance();
  if (arsenal && arsenal->GetEquipedWeapon() == kShowFor) {
    if (engine::Object* panel = TutorialPanel.get()) panel->setActive(true);
    startSequence(ShowTutorial());
  } else {
    if (engine::Object* panel = TutorialPanel.get()) panel->setActive(false);
    DisableAll();
  }
}

void MainMenuTutorial::ShowNextStep() {
  ++index;
  startSequence(ShowTutorial());
}

void MainMenuTutorial::DisableAll() {
  for (const auto& step : AllButtons) {
    if (engine::Object* o = step.get()) o->setActive(false);
  }
}

// index is read after the wait, so two quick calls of ShowNextStep both reveal the same, latest
// step.
engine::Sequence MainMenuTutorial::ShowTutorial() {
  DisableAll();
  co_await engine::waitSeconds(kStepDelay);
  // An empty list has to leave before the clamp, whose upper bound would be -1.
  if (AllButtons.empty()) co_return;
  // Advancing past the end keeps the last step: with 3 steps, index 3 becomes 2.
  index = std::clamp(index, 0, static_cast<int>(AllButtons.size()) - 1);
  if (engine::Object* step = AllButtons[static_cast<size_t>(index)].get()) step->setActive(true);
}

void MainMenuTutorial::ForVideoUnlockAll() {
  if (engine::Object* panel = TutorialPanel.get()) panel->setActive(false);
  DisableAll();
  engine::PrefStore& prefs = engine().prefs();
  prefs.setString(UltimatePluginManager::kRemoveAdsKey, UltimatePluginManager::kRemoveAdsOn);
  if (StoreManager* wallet = StoreManager::Instance()) wallet->addCoins(kGrantCoins);
  if (AnimalsStoreController* arsenal = AnimalsStoreController::Instance()) {
    arsenal->UnlockAllWeapons();
  }
  prefs.setString(WeaponSelectionUI::kUnlockedAllKey, "true");
  // Comes last so that the menu refreshes after the coins, weapons and both preference keys are in
  // place.
  if (auto* menu = engine().findObjectOfType<MainUIController>()) menu->UpdateRefIfPurchased();
}

}  // namespace savanna
