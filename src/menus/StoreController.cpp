/*
 * Shows the wallet's balance and opens or closes two panels over it. Activation resets both
 * panels, so one left open does not reappear on the next visit.
 */
#include "menus/StoreController.h"

#include <string>
#include "platform/ui/Shown.h"

#include "progress/SoundController.h"
#include "progress/StoreManager.h"

namespace savanna {

void StoreController::onEnable() {
  updateTotalCoinsText();
  setShown(NotEnoughCoins, false);
  setShown(rewardedVideoPanel, false);
}

// Without a label nothing happens; without a wallet the label reads 0.
void StoreController::updateTotalCoinsText() {
  engine::Text* label = TotalCoins.get();
  if (!label) return;
  StoreManager* wallet = StoreManager::Instance();
  label->setText(std::to_string(wallet ? wallet->GetTotalCoins() : 0));
}

void StoreController::click() {
  if (SoundController* sound = SoundController::Instance()) sound->PlayButtonClick();
}

// Hides the object this script sits on, so reopening it goes through onEnable and reads the
// balance again.
void StoreController::BackPressed() {
  click();
  object().setActive(false);
}

void StoreController::notEnoughCoins() {
  if (engine::Object* panel = NotEnoughCoins.get()) panel->setActive(true);
}

void StoreController::notEnoughCoinsExit() {
  click();
  setShown(NotEnoughCoins, false);
}

void StoreController::RewardVideoPanelExit() {
  click();
  setShown(NotEnoughCoins, false);
  setShown(rewardedVideoPanel, false);
}

void StoreController::watchVideoClicked() {
  click();
}

}  // namespace savanna
