/*
 * Picks a house-ad banner at random by weight and puts it on screen. The countdown method leads to
 * ShowAd, which stops at the stored no-ads flag, then sums the weights in adsData and draws a
 * number below that sum. chooseBanner turns the draw into an index, and the new banner's
 * CustomAdsURL receives that entry's picture and link.
 */
#include "ads/CustomAdsController.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "ads/CustomAdsURL.h"
#include "ads/UltimatePluginManager.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"

namespace savanna {

CustomAdsController* CustomAdsController::Instance() {
  return slot_.instance();
}

void CustomAdsController::onCreate() {
  slot_.claimOrDestroy(this);
}

void CustomAdsController::ShowCustomBannerAdIfNoAds() {
  // From the default 0 the first call goes to -1 and shows a banner at once; from 2, the next call
  // only counts.
  --showCustomAdsIfNoAdsAvailable;
  if (showCustomAdsIfNoAdsAvailable > 0) return;
  ShowAd();
  // A whole number from 2 up to but excluding 3: always 2.
  showCustomAdsIfNoAdsAvailable = engine().random().range(2, 3);
}

int CustomAdsController::chooseBanner(const std::vector<CustomAdsData>& ads, int draw) {
  int64_t remainder = draw;
  for (size_t i = 0; i < ads.size(); ++i) {
    // With weights 100 and 50 the draws run from 0 to 149: 0 to 100 pick the first entry, 101 to
    // 149 the second.
    remainder -= ads[i].priorityToShow;
    if (remainder <= 0) return static_cast<int>(i);
  }
  return -1;
}

void CustomAdsController::ShowAd() {
  if (engine().prefs().getString(UltimatePluginManager::kRemoveAdsKey) ==
      UltimatePluginManager::kRemoveAdsOn) {
    return;
  }
  int64_t total = 0;
  for (const CustomAdsData& ad : adsData) total += ad.priorityToShow;
  // Weights past the int range in sum still draw within it rather than overflow.
  const int drawRange = static_cast<int>(std::min<int64_t>(total, std::numeric_limits<int>::max()));
  // If the weights are all 0 the draw is 0, which picks the first banner.
  const int draw = drawRange > 0 ? engine().random().range(0, drawRange) : 0;
  const int chosen = chooseBanner(adsData, draw);
  if (chosen < 0) return;

  engine::Object* banner = engine().instantiate(adsDisplayTemplate);
  if (!banner) return;
  if (auto* link = banner->getComponentInChildren<CustomAdsURL>(true)) {
    const CustomAdsData& ad = adsData[static_cast<size_t>(chosen)];
    link->UpdateGraphicImage(ad.gameSourceImage);
    link->url = ad.urlGameLink;
  }
}

}  // namespace savanna
