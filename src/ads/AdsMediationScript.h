// The ad network adapter: the one class through which the placement manager
// would reach an ad service. No service is linked, so it keeps the service's
// configuration and answers every query with "nothing loaded". A persistent
// singleton.
#pragma once

#include <exception>
#include <string>

#include "platform/core/Script.h"
#include "platform/core/Singleton.h"

namespace savanna {

class AdsMediationScript : public engine::Script {
 public:
  // The configuration offers interstitials (nothing consults it).
  bool hasInterstitial = true;
  // The configuration offers rewarded videos (nothing consults it).
  bool hasRewarded = true;
  // The ad service's game identifier (configuration).
  std::string gameId;
  // Interstitial placement id on Android.
  std::string androidInterstitialAdUnitId = "Interstitial_Android";
  // Rewarded placement id on Android.
  std::string androidRewardedAdUnitId = "Rewarded_Android";
  // Interstitial placement id on iOS.
  std::string iosInterstitialAdUnitId = "iOS_Interstitial";
  // Rewarded placement id on iOS.
  std::string iosRewardedAdUnitId = "iOS_Rewarded";
  // Reward id of the rewarded video being shown.
  std::string rewardType;

  // The registered adapter, or the first one found among the loaded objects; may be null.
  [[nodiscard]] static AdsMediationScript* Instance();

  // Starts the service's initialisation; with no service it completes at once
  // and calls neither completion handler.
  void InitServices();
  // Initialisation succeeded: nothing to do.
  void InitializationComplete();
  // Initialisation failed: logs "Initialization Failed: " and the reason.
  void InitializationFailed(const std::exception& e);
  // Prepares the interstitial: nothing to do without a service.
  void SetupAdInterstitial();
  // Loads an interstitial: nothing to do without a service.
  void LoaddInterstitial();
  // Loads a rewarded video: nothing to do without a service.
  void LoadAdRewarded();
  // Always false: no interstitial is ever loaded.
  [[nodiscard]] bool IsInterstitialLoaded() const;
  // Shows the loaded interstitial: nothing, as none is ever loaded.
  void ShowAdInterstitial();
  // Always false: no rewarded video is ever loaded. Virtual, like ShowAdRewarded, so that
  // a linked service (or a test's stand-in) can answer.
  [[nodiscard]] virtual bool IsRewardedLoaded() const;
  // Shows the rewarded video for `reward`: nothing, and no completion follows.
  virtual void ShowAdRewarded(const std::string& reward);

 protected:
  // Registers the first copy; a later copy destroys its object.
  void onCreate() override;
  // First frame of the first copy: InitServices().
  void onFirstFrame() override;

 private:
  // `_Instance` and the `isCreated` flag.
  static inline engine::SingletonSlot<AdsMediationScript> slot_;
};

}  // namespace savanna
