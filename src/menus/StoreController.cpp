#include "menus/StoreController.h"

#include <string>

#include "progress/SoundController.h"
#include "progress/StoreManager.h"

namespace savanna {

namespace {

void hide(const engine::Ref<engine::Object>& object) {
  if (engine::Object* o = object.get()) o->setActive(false);
}

}  // namespace

void StoreController::onEnable() {
  updateTotalCoinsText();
  hide(NotEnoughCoins);
  hide(rewardedVideoPanel);
}

void StoreController::updateTotalCoinsText() {
  engine::Text* label = TotalCoins.get();
  if (!label) return;
  StoreManager* wallet = StoreManager::Instance();
  label->setText(std::to_string(wallet ? wallet->GetTotalCoins() : 0));
}

void StoreController::click() {
  if (SoundController* sound = SoundController::Instance()) sound->PlayButtonClick();
}

void StoreController::BackPressed() {
  click();
  object().setActive(false);
}

void StoreController::notEnoughCoins() {
  if (engine::Object* panel = NotEnoughCoins.get()) panel->setActive(true);
}

void StoreController::notEnoughCoinsExit() {
  click();
  hide(NotEnoughCoins);
}

void StoreController::RewardVideoPanelExit() {
  click();
  hide(NotEnoughCoins);
  hide(rewardedVideoPanel);
}

void StoreController::watchVideoClicked() {
  click();
}

}  // namespace savanna
