// What the video callers do when a rewarded video is ready: the placement
// manager shows it for the reward asked, and the popup's "WatchVideo" button
// starts it and closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsTestSupport.h"
#include "ads/UltimatePluginManager.h"
#include "menus/GenericPopUp.h"
#include "platform/store/PrefStore.h"

namespace savanna {
namespace {

class RewardedVideoTest : public test::AdsTest {
 protected:
  void SetUp() override {
    adapter = make<test::FakeAdapter>("Adapter");
    manager = make<UltimatePluginManager>("Plugins");
  }
  test::FakeAdapter* adapter = nullptr;
  UltimatePluginManager* manager = nullptr;
};

TEST_F(RewardedVideoTest, ALoadedVideoIsShownWithItsRewardIdWhateverTheNoAdsFlag) {
  ASSERT_EQ(AdsMediationScript::Instance(), adapter);
  EXPECT_TRUE(manager->isAnyRewardedVideoAvailable("Grenade"));
  engine().prefs().setString(UltimatePluginManager::kRemoveAdsKey, "true");
  EXPECT_TRUE(manager->isAnyRewardedVideoAvailable("FreeCash200"));
  EXPECT_EQ(adapter->shown, (std::vector<std::string>{"Grenade", "FreeCash200"}));
  EXPECT_EQ(adapter->rewardType, "FreeCash200");
  EXPECT_EQ(adRequests(), (std::vector<std::string>{"Grenade", "FreeCash200"}));
}

TEST_F(RewardedVideoTest, WatchVideoStartsTheFreeCashVideoAndClosesThePopUp) {
  test::registerPopUpTemplate(engine(), "PrefabUI/PopUp");
  engine::Object* root = engine().instantiate("PrefabUI/PopUp");
  ASSERT_NE(root, nullptr);
  auto* popUp = root->getComponent<GenericPopUp>();
  popUp->SetPopUp("Free Cash", "WATCH VIDEO AD TO GET 200 FREE CASH", "WATCH AD",
                  std::string(GenericPopUp::kWatchVideo), true);
  popUp->PopUpAction();
  EXPECT_EQ(adapter->shown, (std::vector<std::string>{"FreeCash200"}));
  EXPECT_TRUE(popUp->isClosing());
  EXPECT_EQ(popUp->MsgText->text(), "WATCH VIDEO AD TO GET 200 FREE CASH")
      << "the message is for when no video is ready";
  popUp->PopUpAction();  // a closing popup starts nothing more
  EXPECT_EQ(adapter->shown.size(), 1u);
}

}  // namespace
}  // namespace savanna
