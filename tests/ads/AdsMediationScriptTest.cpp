/*
 * Checks that the ad adapter never reports an ad as loaded, pays nothing for a video, logs a
 * failed initialisation and keeps a single instance. Each test gets its own engine from the
 * fixture and steps it wherever the outcome depends on a frame having run.
 */
#include "ads/AdsMediationScript.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "AdsTestSupport.h"
#include "platform/core/Log.h"
#include "progress/StoreManager.h"

namespace savanna {
namespace {

class AdsMediationScriptTest : public test::AdsTest {};

TEST_F(AdsMediationScriptTest, NothingIsEverLoaded) {
  AdsMediationScript* adapter = make<AdsMediationScript>("Adapter");
  EXPECT_EQ(adapter->androidInterstitialAdUnitId, "Interstitial_Android");
  EXPECT_EQ(adapter->androidRewardedAdUnitId, "Rewarded_Android");
  EXPECT_EQ(adapter->iosInterstitialAdUnitId, "iOS_Interstitial");
  EXPECT_EQ(adapter->iosRewardedAdUnitId, "iOS_Rewarded");
  EXPECT_TRUE(adapter->hasInterstitial);
  EXPECT_TRUE(adapter->hasRewarded);
  EXPECT_EQ(adapter->rewardType, "");

  // Asked before the first frame and again after the load requests, so neither initialisation nor
  // loading may change the answer.
  EXPECT_FALSE(adapter->IsInterstitialLoaded());
  EXPECT_FALSE(adapter->IsRewardedLoaded());
  engine().step(1.0 / 60);  // the first frame initialises the service
  adapter->LoaddInterstitial();
  adapter->LoadAdRewarded();
  EXPECT_FALSE(adapter->IsInterstitialLoaded());
  EXPECT_FALSE(adapter->IsRewardedLoaded());
}

TEST_F(AdsMediationScriptTest, ShowingARewardedVideoPaysNothing) {
  StoreManager* wallet = make<StoreManager>("Wallet");
  AdsMediationScript* adapter = make<AdsMediationScript>("Adapter");
  engine().step(1.0 / 60);
  adapter->ShowAdRewarded("FreeCash200");
  adapter->ShowAdInterstitial();
  // A full second of frames gives a delayed payout time to arrive; the wallet must still hold the
  // 100 coins it starts with.
  engine().runFor(1.0);
  EXPECT_EQ(wallet->GetTotalCoins(), 100);
}

TEST_F(AdsMediationScriptTest, InitialisationFailureIsLogged) {
  AdsMediationScript* adapter = make<AdsMediationScript>("Adapter");
  // The capture has to exist before the call whose message it records.
  engine::Log::Capture log;
  adapter->InitializationFailed(std::runtime_error("no network"));
  EXPECT_TRUE(log.contains("Initialization Failed: no network"));
}

TEST_F(AdsMediationScriptTest, LaterCopyDestroysItself) {
  AdsMediationScript* first = make<AdsMediationScript>("Adapter");
  AdsMediationScript* copy = make<AdsMediationScript>("Adapter");
  // The copy is marked for destruction as soon as it is created, but the count of one is checked
  // only after a step has removed it.
  EXPECT_TRUE(copy->isDoomed());
  engine().step(1.0 / 60);
  EXPECT_EQ(engine().findObjectsOfType<AdsMediationScript>().size(), 1u);
  EXPECT_EQ(AdsMediationScript::Instance(), first);
  EXPECT_TRUE(first->object().isPersistent());
}

}  // namespace
}  // namespace savanna
