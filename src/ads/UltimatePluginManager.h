// The ad placement manager: the one place the game asks for an ad. It decides
// whether a placement may request one now (the no-ads flag, the level-loading
// throttle, the menu suppression window) and passes requests to the ad
// adapter; it pays the free-cash video, offers two ready-made popups and
// carries empty analytics hooks. A persistent singleton.
//
// Every request that reaches the adapter is recorded as "ad.request": an
// interstitial with the placement's name as subject and detail "interstitial",
// a rewarded video with the reward id as subject and detail "rewarded".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/AdsOnMission.h"
#include "ads/MainMenuHost.h"
#include "ads/MissionAds.h"
#include "ads/RewardedVideoListener.h"
#include "platform/core/ProcessStatic.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/core/Singleton.h"

namespace savanna {

class UltimatePluginManager : public engine::Script {
 public:
  // Preference key of the no-ads flag (written by the menu tutorial's grant).
  static constexpr std::string_view kRemoveAdsKey = "remove_ads";
  // The only value of kRemoveAdsKey that counts as set (compared exactly).
  static constexpr std::string_view kRemoveAdsOn = "true";
  // Reward id of the free-cash video, the one reward this manager pays.
  static constexpr std::string_view kFreeCashReward = "FreeCash200";
  // Cash paid for the free-cash video.
  static constexpr int kFreeCashAmount = 200;

  // Per-level ad configuration (editor data); no placement consults it.
  std::shared_ptr<const AdsOnMission> adsOnMissions;
  // The main menu's controller, looked up on a video's completion; empty outside the main menu.
  engine::Ref<MainMenuHost> ref_MainUIController;
  // The screen waiting for the rewarded video it asked for (set by that screen before it
  // asks); told once when a video other than "FreeCash200" completes, then cleared.
  engine::Ref<RewardedVideoListener> rewardedVideoListener;
  // While true the pause, settings and quit placements request nothing.
  bool disableSomeAds = false;
  // Resource path of a popup template with its own canvas ("" when not set).
  std::string genericPopUpWithCanvas;

  // Level-loading requests so far; starts at 2 and lives as long as the process.
  static inline engine::ProcessStatic<int> loadingAdCounter{2};

  // The registered manager, or the first one found among the loaded objects; may be null.
  [[nodiscard]] static UltimatePluginManager* Instance();

  // ---- Interstitial placements ----------------------------------------------------
  // A gameplay scene is about to load: no-ads flag, then the counter.
  void LevelLoadingAd();
  // The mission was completed: no-ads flag only (`levelNo` is not consulted).
  void ShowMissionCompleteAd(int levelNo);
  // The mission was failed: no-ads flag only (`levelNo` is not consulted).
  void ShowMissionFailedAd(int levelNo);
  // The in-level pause menu opened: no-ads flag, then the suppression flag.
  void ShowPauseMenuAd();
  // The main menu's settings panel closed: no-ads flag, then the suppression flag.
  void ShowSettingMenuAd();
  // The main menu's quit panel opened: no-ads flag, then the suppression flag.
  void QuitPauseMenuAd();

  // ---- Rewarded videos --------------------------------------------------------------
  // True exactly when a video for `reward` has been started; never gated by the no-ads flag.
  [[nodiscard]] bool isAnyRewardedVideoAvailable(const std::string& reward);
  // A rewarded video finished: pays "FreeCash200" and offers the next video; other ids are
  // the asking screens' business, passed to the waiting rewardedVideoListener.
  void OnVideoComplete(const std::string& RewardType);

  // ---- Suppression of the menu placements -------------------------------------
  // Suppresses the menu placements until `delayT` seconds of game time from now,
  // replacing any pending end.
  void CallToDisableInvokeFun(float delayT);
  // Ends the suppression.
  void DisableAdsForWhile();

  // ---- Popups ----------------------------------------------------------------------------
  // "NO REWARD" popup with `msg`; nothing when no template is set.
  void OpenAdSkippedPopUp(const std::string& msg);
  // A plain popup with `title` and `msg`; nothing when no template is set.
  void GenericPopUpPopUp(const std::string& title, const std::string& msg);

  // ---- Analytics hooks (no analytics service is linked: each does nothing) ------
  // A screen was shown.
  void AnalyticsScreenVisit(const std::string& screen);
  // A level started.
  void Analytics_LevelStart(int levelNo);
  // A level was completed.
  void Analytics_LevelComplete(int levelNo);
  // A level of `mission` was completed.
  void Analytics_LevelComplete(const std::string& mission, int levelNo);
  // A level was failed.
  void Analytics_LevelFailed(int levelNo);
  // A level of `mission` was failed.
  void Analytics_LevelFailed(const std::string& mission, int levelNo);
  // A custom event.
  void Analytics_CustomEvent(const std::string& eventName, const std::string& eventType,
                             const std::string& eventAction);
  // A custom event by name alone.
  void Analytics_CustomEvent(const std::string& eventName);

  // ---- Other members ---------------------------------------------------------------------
  // Whether `value` is odd (its lowest bit is set).
  [[nodiscard]] bool IsOdd(int value) const;
  // Would pick the networks for a level; does nothing.
  void AdsOnMissionStatus(const std::vector<MissionAds>& missionAds, int levelNo);

 protected:
  // Registers the first copy; a later copy destroys its object and does nothing else.
  void onCreate() override;

 private:
  // The stored no-ads flag, read afresh.
  [[nodiscard]] bool noAds();
  // Asks the adapter for an interstitial on behalf of `placement`; nothing without an adapter.
  void requestInterstitial(std::string_view placement);
  // A menu placement: blocked by the no-ads flag or the suppression flag.
  void requestMenuInterstitial(std::string_view placement);
  // Creates a popup from `templatePath` under `parent` (top level when null) and fills it.
  void openPopUp(const std::string& templatePath, engine::Object* parent, const std::string& title,
                 const std::string& msg, const std::string& buttonText, const std::string& action,
                 bool hasExitButton);

  // `_Instance` and the `isCreated` flag.
  static inline engine::SingletonSlot<UltimatePluginManager> slot_;
};

}  // namespace savanna
