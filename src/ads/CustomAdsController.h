// The house-ad controller: shows one of the game's own cross-promotion
// banners, chosen at random by weight, unless the no-ads flag is set. A
// persistent singleton.
#pragma once

#include <string>
#include <vector>

#include "ads/CustomAdsData.h"
#include "platform/core/ProcessStatic.h"
#include "platform/core/Script.h"
#include "platform/core/Singleton.h"

namespace savanna {

class CustomAdsController : public engine::Script {
 public:
  // Resource path of the banner template (own canvas, carries a CustomAdsURL).
  std::string adsDisplayTemplate;
  // The banners to choose from, in order (editor data).
  std::vector<CustomAdsData> adsData;
  // Nothing consults it.
  static inline engine::ProcessStatic<int> showCustomAdAfter3Load{2};
  // Countdown of ShowCustomBannerAdIfNoAds; a banner is due when it reaches 0.
  int showCustomAdsIfNoAdsAvailable = 0;

  // The registered controller, or the first one found among the loaded objects; may be null.
  [[nodiscard]] static CustomAdsController* Instance();

  // Counts down and, when due, shows a banner and restarts the countdown at 2, so
  // every other call shows one. It does not ask the ad adapter anything.
  void ShowCustomBannerAdIfNoAds();
  // Shows one banner chosen by weight, unless the no-ads flag is set or there is none.
  void ShowAd();

  // The index of the banner that `draw` (0 <= draw < total weight) selects: the
  // first entry whose running sum reaches the draw, so the first entry wins one
  // extra draw and the last one fewer. -1 when none does (no banners).
  [[nodiscard]] static int chooseBanner(const std::vector<CustomAdsData>& ads, int draw);

 protected:
  // Registers the first copy; a later copy destroys its object.
  void onCreate() override;

 private:
  // `_Instance` and the `isCreated` flag.
  static inline engine::SingletonSlot<CustomAdsController> slot_;
};

}  // namespace savanna
