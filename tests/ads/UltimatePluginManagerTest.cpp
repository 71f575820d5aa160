/*
 * These tests drive the ad plugin manager through its public calls and check what reaches the
 * mediation adapter, by comparing the list of ad requests before and after. Interstitial
 * placements run from one shared table, under the stored no-ads flag, the timed suppression flag
 * and a missing adapter. The rewarded-video tests report a finished video by its reward id and
 * follow the payment into the wallet, then the menu's coin label, then the popup offering another
 * video. Popup building and the single-instance rule are covered last. Timed checks move engine
 * time with runFor, so they don't wait on a real clock.
 */
#include "ads/UltimatePluginManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "AdsTestSupport.h"
#include "ads/AdsMediationScript.h"
#include "ads/MainMenuHost.h"
#include "platform/store/PrefStore.h"
#include "progress/StoreManager.h"

namespace savanna {
namespace {

// Stands in for the main menu's controller.
class FakeMainMenu : public MainMenuHost {
 public:
  // Reads the balance at the moment of the call, so labelCoins shows whether the payment came
  // before or after the refresh. It uses the wallet instance directly, so a test must create a
  // StoreManager before a refresh can happen.
  void updateTotalCoinsText() override {
    ++refreshes;
    labelCoins = StoreManager::Instance()->GetTotalCoins();
  }
  std::string popUpTemplate() const override { return popUp; }
  int refreshes = 0;
  int labelCoins = -1;  // the balance the label showed at its last refresh
  std::string popUp = "PrefabUI/PopUp";
};

// One interstitial call and what is expected of it. The name is both the trace label and the exact
// placement string the adapter should receive.
struct Placement {
  const char* name;
  std::function<void(UltimatePluginManager&)> call;
  bool menu;  // gated by the suppression flag too
};

// Built once and shared by the tests. The level number 3 passed to the two mission calls does not
// show up in the expected placement name.
const std::vector<Placement>& placements() {
  static const std::vector<Placement> all = {
      {"LevelLoadingAd", [](UltimatePluginManager& m) { m.LevelLoadingAd(); }, false},
      {"ShowMissionCompleteAd", [](UltimatePluginManager& m) { m.ShowMissionCompleteAd(3); },
       false},
      {"ShowMissionFailedAd", [](UltimatePluginManager& m) { m.ShowMissionFailedAd(3); }, false},
      {"ShowPauseMenuAd", [](UltimatePluginManager& m) { m.ShowPauseMenuAd(); }, true},
      {"ShowSettingMenuAd", [](UltimatePluginManager& m) { m.ShowSettingMenuAd(); }, true},
      {"QuitPauseMenuAd", [](UltimatePluginManager& m) { m.QuitPauseMenuAd(); }, true},
  };
  return all;
}

// Every test starts with the plain adapter and one manager; a test that needs a wallet, a menu or
// a popup template adds it itself.
class UltimatePluginManagerTest : public test::AdsTest {
 protected:
  void SetUp() override {
    make<AdsMediationScript>("Adapter");
    manager = make<UltimatePluginManager>("Plugins");
  }
  UltimatePluginManager* manager = nullptr;
};

// Of the six stored states only "true" blocks. The other five, including the absent key and "true
// " with a trailing space, each let all six placements through, which makes 30 requests in total.
TEST_F(UltimatePluginManagerTest, NoAdsFlagBlocksInterstitialsOnlyWhenExactlyTrue) {
  struct Case {
    const char* flag;  // nullptr: not stored
    bool blocks;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"true", true}, Case{"True", false},
                        Case{"TRUE", false}, Case{"true ", false}, Case{"1", false}}) {
    SCOPED_TRACE(c.flag ? c.flag : "(absent)");
    if (c.flag) {
      engine().prefs().setString("remove_ads", c.flag);
    } else {
      engine().prefs().deleteKey("remove_ads");
    }
    for (const Placement& p : placements()) {
      SCOPED_TRACE(p.name);
      // Taken again for each placement because LevelLoadingAd advances this static counter when it
      // is allowed to run.
      const int counterBefore = *UltimatePluginManager::loadingAdCounter;
      const size_t before = adRequests().size();
      p.call(*manager);
      const std::vector<std::string> requests = adRequests();
      // This has to be an ASSERT: the back() call below is undefined on an empty list.
      ASSERT_EQ(requests.size(), before + (c.blocks ? 0 : 1));
      if (c.blocks) {
        // A blocked call must leave the counter alone too, so it has to stop before counting.
        EXPECT_EQ(*UltimatePluginManager::loadingAdCounter, counterBefore);
      } else {
        EXPECT_EQ(requests.back(), p.name);
      }
    }
  }
}

// The counter goes from 2 to 3 on the first load, and that load requests an ad; the second load
// requests one as well. The test needs the counter to be 2 at its start, although other tests here
// advance it.
TEST_F(UltimatePluginManagerTest, FirstLevelLoadOfAProcessAlreadyRequests) {
  EXPECT_EQ(*UltimatePluginManager::loadingAdCounter, 2);
  manager->LevelLoadingAd();
  EXPECT_EQ(*UltimatePluginManager::loadingAdCounter, 3);
  manager->LevelLoadingAd();
  EXPECT_EQ(adRequests(), (std::vector<std::string>{"LevelLoadingAd", "LevelLoadingAd"}));
}

TEST_F(UltimatePluginManagerTest, SuppressionFlagGatesTheMenuPlacementsOnly) {
  // Set directly, with no timed end pending, so the flag holds for the whole loop.
  manager->disableSomeAds = true;
  for (const Placement& p : placements()) {
    SCOPED_TRACE(p.name);
    const size_t before = adRequests().size();
    p.call(*manager);
    EXPECT_EQ(adRequests().size(), before + (p.menu ? 0 : 1));
  }
}

TEST_F(UltimatePluginManagerTest, SecondSuppressionReplacesThePendingEnd) {
  // The first call would end at 5 s. The second, made at 2 s, moves the end to 7 s, so the flag
  // must still be set at 6.9 s and clear by 7.1 s. If the first end were still pending, it would
  // clear the flag early.
  manager->CallToDisableInvokeFun(5);
  runFor(2.0);
  manager->CallToDisableInvokeFun(5);
  runFor(4.9);  // 6.9 s after the first call
  EXPECT_TRUE(manager->disableSomeAds);
  manager->ShowPauseMenuAd();
  EXPECT_TRUE(adRequests().empty()) << "a blocked placement is dropped";
  runFor(0.2);  // 7.1 s
  EXPECT_FALSE(manager->disableSomeAds);
  EXPECT_TRUE(adRequests().empty()) << "nothing was queued";
  manager->ShowPauseMenuAd();
  EXPECT_EQ(adRequests().size(), 1u);
}

TEST_F(UltimatePluginManagerTest, SuppressionIsFrozenWithGameTime) {
  manager->CallToDisableInvokeFun(1);
  // Five seconds pass at scale 0 without using up the 1 s suppression; it ends only after 1.1 s at
  // normal scale.
  engine().setTimeScale(0);
  runFor(5.0);
  EXPECT_TRUE(manager->disableSomeAds);
  engine().setTimeScale(1);
  runFor(1.1);
  EXPECT_FALSE(manager->disableSomeAds);
}

// With the plain adapter the answer is false, yet each id is still passed on unchanged, even the
// empty one.
TEST_F(UltimatePluginManagerTest, RewardedVideosAreNeverAvailableAndIgnoreTheNoAdsFlag) {
  engine().prefs().setString("remove_ads", "true");
  for (const char* reward : {"FreeCash200", "Grenade", "WatchVideoForDoubleReward", ""}) {
    EXPECT_FALSE(manager->isAnyRewardedVideoAvailable(reward)) << reward;
  }
  EXPECT_EQ(adRequests(),
            (std::vector<std::string>{"FreeCash200", "Grenade", "WatchVideoForDoubleReward", ""}));
}

TEST_F(UltimatePluginManagerTest, WithoutAnAdapterNothingIsRequested) {
  engine().destroy(&AdsMediationScript::Instance()->object());
  engine().step(1.0 / 60);
  // The calls below prove something only once the instance is really gone, hence the step and this
  // check first.
  ASSERT_EQ(AdsMediationScript::Instance(), nullptr);
  for (const Placement& p : placements()) p.call(*manager);
  EXPECT_FALSE(manager->isAnyRewardedVideoAvailable("FreeCash200"));
  EXPECT_TRUE(adRequests().empty());
}

TEST_F(UltimatePluginManagerTest, FreeCashVideoPaysRefreshesAndOffersTheNextVideo) {
  test::registerPopUpTemplate(engine(), "PrefabUI/PopUp");
  StoreManager* wallet = make<StoreManager>("Wallet");
  FakeMainMenu* menu = make<FakeMainMenu>("MainMenu");

  // Neither id pays: another reward is ignored, and the match is case-sensitive. The wallet stays
  // at its starting 100.
  manager->OnVideoComplete("Grenade");
  manager->OnVideoComplete("freecash200");
  EXPECT_EQ(wallet->GetTotalCoins(), 100);
  EXPECT_TRUE(popUps().empty());
  EXPECT_EQ(manager->ref_MainUIController.get(), menu) << "looked up before the id is tested";

  // The exact id adds 200, taking 100 to 300.
  manager->OnVideoComplete("FreeCash200");
  EXPECT_EQ(wallet->GetTotalCoins(), 300);
  EXPECT_EQ(menu->refreshes, 1);
  EXPECT_EQ(menu->labelCoins, 300) << "the label is refreshed after the payment";
  ASSERT_EQ(popUps().size(), 1u);
  EXPECT_EQ(popUps()[0].subject, "REWARDED VIDEO COMPLETE");
  EXPECT_EQ(popUps()[0].detail, "CONGRATULATIONS YOU HAVE BEEN REWARDED WITH 200 CASH");
  ASSERT_EQ(menu->object().childCount(), 1u);
  auto* popUp = menu->object().child(0)->getComponent<GenericPopUp>();
  ASSERT_NE(popUp, nullptr);
  // This action starts another FreeCash200 video, so the reward popup leads back into the same
  // flow.
  EXPECT_EQ(popUp->ButtonAction, "WatchVideo");
  EXPECT_EQ(popUp->ButtonText->text(), "WATCH ADS");
  EXPECT_TRUE(popUp->ExitButton->activeSelf());
}

TEST_F(UltimatePluginManagerTest, FreeCashOutsideTheMainMenuOnlyPays) {
  StoreManager* wallet = make<StoreManager>("Wallet");
  FakeMainMenu* menu = make<FakeMainMenu>("MainMenu");
  manager->OnVideoComplete("Grenade");
  ASSERT_EQ(manager->ref_MainUIController.get(), menu);
  engine().destroy(&menu->object());  // the main menu scene goes
  engine().step(1.0 / 60);
  // The cached reference must read as empty once its menu is destroyed, or the next payout would
  // use a dead object.
  EXPECT_FALSE(manager->ref_MainUIController);

  manager->OnVideoComplete("FreeCash200");
  EXPECT_EQ(wallet->GetTotalCoins(), 300);
  EXPECT_TRUE(popUps().empty());

  // A new menu must be found by a fresh lookup, and this second payout takes 300 to 500.
  FakeMainMenu* again = make<FakeMainMenu>("MainMenu");
  again->popUp = "";  // a menu without a popup template still refreshes its label
  manager->OnVideoComplete("FreeCash200");
  EXPECT_EQ(manager->ref_MainUIController.get(), again);
  EXPECT_EQ(again->refreshes, 1);
  EXPECT_EQ(wallet->GetTotalCoins(), 500);
}

TEST_F(UltimatePluginManagerTest, ReadyMadePopUpsOpenAtTopLevelWhenATemplateIsSet) {
  // No template is set yet, so both calls must open nothing.
  manager->OpenAdSkippedPopUp("skipped");
  manager->GenericPopUpPopUp("Title", "body");
  EXPECT_TRUE(popUps().empty());

  test::registerPopUpTemplate(engine(), "PrefabUI/PopUpCanvas");
  manager->genericPopUpWithCanvas = "PrefabUI/PopUpCanvas";
  manager->OpenAdSkippedPopUp("skipped");
  manager->GenericPopUpPopUp("Title", "body");
  // Results are matched to the expected rows by position, so this relies on the popups coming back
  // in the order they were opened.
  const std::vector<GenericPopUp*> opened = engine().findObjectsOfType<GenericPopUp>();
  ASSERT_EQ(opened.size(), 2u);
  struct Expected {
    const char* title;
    const char* msg;
    const char* button;
  };
  const Expected expected[] = {{"NO REWARD", "skipped", "CLOSE"}, {"Title", "body", "OK"}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].title);
    EXPECT_EQ(opened[i]->object().parent(), nullptr);
    EXPECT_EQ(opened[i]->popUpTitleText->text(), expected[i].title);
    EXPECT_EQ(opened[i]->MsgText->text(), expected[i].msg);
    EXPECT_EQ(opened[i]->ButtonText->text(), expected[i].button);
    EXPECT_EQ(opened[i]->ButtonAction, "OK");
    EXPECT_FALSE(opened[i]->ExitButton->activeSelf());
  }
}

// The first manager stays the instance and the later one is doomed.
TEST_F(UltimatePluginManagerTest, LaterCopyDestroysItselfAndOddnessIsTheLowestBit) {
  UltimatePluginManager* copy = make<UltimatePluginManager>("Plugins");
  EXPECT_TRUE(copy->isDoomed());
  EXPECT_EQ(UltimatePluginManager::Instance(), manager);
  EXPECT_TRUE(manager->object().isPersistent());

  // Negatives matter because -3 % 2 is -1 in C++, so comparing a remainder with 1 would miss them.
  // INT_MIN is even, which makes INT_MIN + 1 the lowest odd value.
  for (int odd : {1, -1, -3, 7, INT_MAX, INT_MIN + 1}) EXPECT_TRUE(manager->IsOdd(odd)) << odd;
  for (int even : {0, 2, -2, INT_MIN}) EXPECT_FALSE(manager->IsOdd(even)) << even;
}

}  // namespace
}  // namespace savanna
