/*
 * Decides which ad placements may go ahead, passes them to the ad adapter and handles a watched
 * rewarded video. Interstitial placements check the stored no-ads flag first, the menu ones also
 * disableSomeAds, and then meet in requestInterstitial. Rewarded requests skip both checks.
 * OnVideoComplete either pays the free cash and offers another video through a popup, or tells the
 * screen waiting in rewardedVideoListener.
 */
#include "ads/UltimatePluginManager.h"

#include <limits>

#include "ads/AdsMediationScript.h"
#include "menus/GenericPopUp.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "progress/StoreManager.h"

namespace savanna {

UltimatePluginManager* UltimatePluginManager::Instance() {
  return slot_.instance();
}

void UltimatePluginManager::onCreate() {
  slot_.claimOrDestroy(this);
}

bool UltimatePluginManager::noAds() {
  return engine().prefs().getString(kRemoveAdsKey) == kRemoveAdsOn;
}

void UltimatePluginManager::requestInterstitial(std::string_view placement) {
  AdsMediationScript* adapter = AdsMediationScript::Instance();
  if (!adapter) return;
  // Recorded before the adapter is asked whether an ad is loaded, so the record also holds
  // requests that showed nothing.
  engine().record("ad.request", std::string(placement), "interstitial");
  if (adapter->IsInterstitialLoaded()) adapter->ShowAdInterstitial();
}

void UltimatePluginManager::requestMenuInterstitial(std::string_view placement) {
  // A blocked menu placement is dropped, not queued for after the suppression.
  if (noAds() || disableSomeAds) return;
  requestInterstitial(placement);
}

void UltimatePluginManager::LevelLoadingAd() {
  if (noAds()) return;
  int& counter = *loadingAdCounter;
  // The counter starts at 2, so the first call makes it 3 and already passes the test below.
  // Counting stops at the int maximum, as one more step would overflow.
  if (counter < std::numeric_limits<int>::max()) ++counter;
  if (counter >= 2) requestInterstitial("LevelLoadingAd");
}

void UltimatePluginManager::ShowMissionCompleteAd(int /*levelNo*/) {
  // disableSomeAds is not consulted here, so the suppression window does not hold back mission
  // ads.
  if (noAds()) return;
  requestInterstitial("ShowMissionCompleteAd");
}

void UltimatePluginManager::ShowMissionFailedAd(int /*levelNo*/) {
  if (noAds()) return;
  requestInterstitial("ShowMissionFailedAd");
}

void UltimatePluginManager::ShowPauseMenuAd() {
  requestMenuInterstitial("ShowPauseMenuAd");
}

void UltimatePluginManager::ShowSettingMenuAd() {
  requestMenuInterstitial("ShowSettingMenuAd");
}

void UltimatePluginManager::QuitPauseMenuAd() {
  requestMenuInterstitial("QuitPauseMenuAd");
}

bool UltimatePluginManager::isAnyRewardedVideoAvailable(const std::string& reward) {
  AdsMediationScript* adapter = AdsMediationScript::Instance();
  if (!adapter) return false;
  engine().record("ad.request", reward, "rewarded");
  // A true result means the video has already been started, so this must not be called as a mere
  // availability check.
  if (!adapter->IsRewardedLoaded()) return false;
  adapter->ShowAdRewarded(reward);
  return true;
}

void UltimatePluginManager::OnVideoComplete(const std::string& RewardType) {
  if (!ref_MainUIController) ref_MainUIController = engine().findObjectOfType<MainMenuHost>();
  if (RewardType != kFreeCashReward) {
    if (RewardedVideoListener* listener = rewardedVideoListener.get()) {
      // Cleared before the call, so a listener that registers itself again from its handler, to
      // ask for another video, keeps that registration.
      rewardedVideoListener.reset();  // once per watched video
      listener->onRewardedVideoWatched(RewardType);
    }
    return;
  }
  // Paid before the menu is looked at, so the cash also arrives outside the main menu, and the
  // label refreshed below shows the new balance.
  if (StoreManager* wallet = StoreManager::Instance()) wallet->addCoins(kFreeCashAmount);
  // Outside the main menu there is no label to refresh and nowhere to offer the next video.
  MainMenuHost* menu = ref_MainUIController.get();
  if (!menu) return;
  menu->updateTotalCoinsText();
  // The message spells out the amount, so it has to change together with kFreeCashAmount.
  openPopUp(menu->popUpTemplate(), &menu->object(), "REWARDED VIDEO COMPLETE",
            "CONGRATULATIONS YOU HAVE BEEN REWARDED WITH 200 CASH", "WATCH ADS",
            std::string(GenericPopUp::kWatchVideo), true);
}

void UltimatePluginManager::CallToDisableInvokeFun(float delayT) {
  disableSomeAds = true;
  // Without this an earlier timer would end the new window too soon: after calls at 0 s and 5 s
  // with a delay of 10, ads would return at 10 s instead of 15 s.
  cancelInvoke(&UltimatePluginManager::DisableAdsForWhile);
  invoke(&UltimatePluginManager::DisableAdsForWhile, delayT);
}

void UltimatePluginManager::DisableAdsForWhile() {
  disableSomeAds = false;
}

void UltimatePluginManager::OpenAdSkippedPopUp(const std::string& msg) {
  openPopUp(genericPopUpWithCanvas, nullptr, "NO REWARD", msg, "CLOSE",
            std::string(GenericPopUp::kOk), false);
}

void UltimatePluginManager::GenericPopUpPopUp(const std::string& title, const std::string& msg) {
  openPopUp(genericPopUpWithCanvas, nullptr, title, msg, "OK", std::string(GenericPopUp::kOk),
            false);
}

void UltimatePluginManager::openPopUp(const std::string& templatePath, engine::Object* parent,
                                      const std::string& title, const std::string& msg,
                                      const std::string& buttonText, const std::string& action,
                                      bool hasExitButton) {
  // An unset template, or one that cannot be created, drops the popup silently; callers get no
  // result to check.
  if (templatePath.empty()) return;
  engine::Object* root = engine().instantiate(templatePath, parent);
  if (!root) return;
  if (auto* popUp = root->getComponentInChildren<GenericPopUp>(true)) {
    popUp->SetPopUp(title, msg, buttonText, action, hasExitButton);
  }
}

void UltimatePluginManager::AnalyticsScreenVisit(const std::string& /*screen*/) {}

void UltimatePluginManager::Analytics_LevelStart(int /*levelNo*/) {}

void UltimatePluginManager::Analytics_LevelComplete(int /*levelNo*/) {}

void UltimatePluginManager::Analytics_LevelComplete(const std::string& /*mission*/,
                                                    int /*levelNo*/) {}

void UltimatePluginManager::Analytics_LevelFailed(int /*levelNo*/) {}

void UltimatePluginManager::Analytics_LevelFailed(const std::string& /*mission*/, int /*levelNo*/) {
}

void UltimatePluginManager::Analytics_CustomEvent(const std::string& /*eventName*/,
                                                  const std::string& /*eventType*/,
                                                  const std::string& /*eventAction*/) {}

void UltimatePluginManager::Analytics_CustomEvent(const std::string& /*eventName*/) {}

bool UltimatePluginManager::IsOdd(int value) const {
  // The bit test also holds for negative numbers: -3 & 1 is 1, while -3 % 2 is -1 and would fail a
  // comparison with 1.
  return (value & 1) != 0;
}

void UltimatePluginManager::AdsOnMissionStatus(const std::vector<MissionAds>& /*missionAds*/,
                                               int /*levelNo*/) {}

}  // namespace savanna
