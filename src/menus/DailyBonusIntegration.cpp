/*
 * Stands between the calendar kit and the game's wallet, arsenal and popups. Reachability decides
 * whether the calendar window is shown, both at creation and on each press of the menu button.
 * While the component is enabled, a claim arrives through the subscription as a day number, which
 * is looked up in the calendar, paid out by its unit, announced in a popup and followed by a
 * redraw of the coin total.
 */
#include "menus/DailyBonusIntegration.h"

#include "menus/GenericPopUp.h"
#include "menus/MainUIController.h"
#include "menus/MenuButtons.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/DailyRewards.h"
#include "platform/ui/Shown.h"
#include "progress/AnimalsStoreController.h"
#include "progress/StoreManager.h"

namespace savanna {

bool DailyBonusIntegration::online() const {
  return engine().services().reachability() != engine::Reachability::NotReachable;
}

void DailyBonusIntegration::onCreate() {
  const bool on = online();
  // Only hiding touches the canvas here; showing it is left to OpenDailyBonusWindow.
  setShown(DailyBonusWindow, on);
  // Offline the calendar's canvas goes too, so nothing of it dims the menu.
  if (DailyBonusWindow && canvas && !on) setShown(canvas, false);
}

void DailyBonusIntegration::onEnable() {
  // The callback holds a Ref and checks it at each claim, so a claim that finds the component gone
  // does nothing.
  engine::Ref<DailyBonusIntegration> self(this);
  subscription_ = engine::DailyRewards::subscribeClaim([self](int day) {
    if (DailyBonusIntegration* integration = self.get()) integration->OnClaimPrizeDailyRewards(day);
  });
}

// Pairs with onEnable: without it, enabling again would add a second subscription and one claim
// would be paid twice. The id is cleared so that it is not used again.
void DailyBonusIntegration::onDisable() {
  engine::DailyRewards::unsubscribeClaim(subscription_);
  subscription_ = 0;
}

// Connectivity is checked anew on each press, so a calendar hidden at creation can open once the
// device is online.
void DailyBonusIntegration::OpenDailyBonusWindow() {
  playButtonClick();
  if (!online()) {
    if (DailyBonusWindow && canvas) {
      setShown(DailyBonusWindow, false);
      setShown(canvas, false);
    }
    if (!custmPopUp.empty()) {
      // Parented to MainCanvas, because the calendar's own canvas has just been hidden and would
      // hide the popup with it.
      engine::Object* root = engine().instantiate(custmPopUp, MainCanvas.get());
      if (auto* popUp = root ? root->getComponent<GenericPopUp>() : nullptr) {
        popUp->SetPopUp("INTERNET NOT FOUND",
                        "APP MUST HAVE INTERNET ACCESS FOR DAILY REWARD TO WORK PROPERPLY", "OK",
                        "OK", false);
      }
    }
    return;
  }
  if (DailyBonusWindow && canvas) {
    setShown(DailyBonusWindow, true);
    setShown(canvas, true);
  }
}

void DailyBonusIntegration::OnClaimPrizeDailyRewards(int day) {
  const auto reward = engine::DailyRewards::of(engine()).GetReward(day);
  // An unknown day ends here, before any payment or congratulation.
  if (!reward) {
    engine::Log::warning("daily reward: the calendar has no day " + std::to_string(day) +
                         "; nothing is paid");
    return;
  }
  engine::Log::debug(reward->unit);
  engine::Log::debug(std::to_string(reward->reward));
  // Units are compared exactly, including case: "Cash" would pay no coins.
  if (reward->unit == kCash) {
    if (StoreManager* wallet = StoreManager::Instance()) wallet->addCoins(reward->reward);
  } else if (reward->unit == kGrenade) {
    if (AnimalsStoreController* arsenal = AnimalsStoreController::Instance()) {
      arsenal->GiveGrenade(reward->reward);
    }
  }
  if (!custmPopUp.empty()) {
    engine::Object* root = engine().instantiate(custmPopUp, canvas.get());
    if (auto* popUp = root ? root->getComponent<GenericPopUp>() : nullptr) {
      popUp->SetPopUp("CONGRATULATIONS",
                      "You got " + std::to_string(reward->reward) + " " + reward->unit + "!", "OK",
                      "OK", false);
    }
  }
  // Runs after the payment so that the menu's total includes the new coins.
  if (auto* menu = engine().findObjectOfType<MainUIController>()) menu->updateTotalCoinsText();
}

// Reached from onDailyRewardsWindowStarted; the wait runs as a sequence, so the caller is not held
// up.
void DailyBonusIntegration::waitForSecondToSetScrollbar() {
  startSequence(setScrollbarLater());
}

engine::Sequence DailyBonusIntegration::setScrollbarLater() {
  co_await engine::waitSeconds(kScrollbarDelay);
  if (engine::Scrollbar* bar = scrollbarGObj.get()) bar->setValue(1.0f);
}

void DailyBonusIntegration::onDailyRewardsClick() {
  playButtonClick();
}

}  // namespace savanna
