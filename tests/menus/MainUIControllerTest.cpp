/*
 * Runs the main menu's navigator inside a small engine and judges it by what a player or the event
 * log would notice. Tests go through start(), which builds the managers and the menu scene and
 * runs one frame, then call the navigator's public methods. Screens shown, the visit history,
 * LastMenu, the click count and logged events such as ad requests are compared after each step.
 * OpenMenu adds to the history and BackButtonPressed takes from it, so later checks in a test
 * depend on every move before them.
 */
#include "menus/MainUIController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuTestSupport.h"
#include "ads/AdsMediationScript.h"
#include "ads/UltimatePluginManager.h"
#include "menus/MenuButtons.h"
#include "progress/GameLinks.h"
#include "progress/SoundManager.h"

namespace savanna {
namespace {

using test::kFrame;
using History = std::vector<std::string>;

class MainUIControllerTest : public test::MenuTest {
 protected:
  // Managers, the menu arriving with `currentMenu`, and its first frame.
  void start(const std::string& currentMenu = "MainMenu") {
    // The order matters: missions() needs the managers, and CurrentMenu is set before the menu
    // exists so that it is in place whenever the navigator reads it.
    makeManagers();
    missions()->CurrentMenu = currentMenu;
    makeMenu();
    engine().step(kFrame);
  }
  // Called only by the tests that count ad requests, after start(), so the first frame runs
  // without these two managers.
  void makeAdManagers() {
    engine().createObject("Adapter")->addComponent<AdsMediationScript>();
    engine().createObject("Plugins")->addComponent<UltimatePluginManager>();
  }
  // Counts over the whole event log, so the expected numbers are totals for the test, not
  // increases since the last check.
  size_t adRequests(const std::string& placement) {
    size_t n = 0;
    for (const engine::Event& e : engine().events().ofKind("ad.request")) {
      if (e.subject == placement) ++n;
    }
    return n;
  }
};

TEST_F(MainUIControllerTest, FirstFrameOpensTheMainMenuWithAClickAndShowsTheBalance) {
  start();
  // The digits stand for MenuScreens 0, 1 and 2: main, selection and cash.
  EXPECT_EQ(shownScreens(), "100");
  EXPECT_EQ(menu->LastVisitScreens, (History{"MainMenu"}));
  EXPECT_EQ(clicks(), 1u) << "the starting OpenMenu clicks like any other";
  EXPECT_EQ(coins->text(), "1000");
  EXPECT_TRUE(noAds->activeSelf());
}

TEST_F(MainUIControllerTest, TheSameIdIsIgnoredUntilABackStepClearsLastMenu) {
  start();
  menu->OpenMenu("MainMenu");
  EXPECT_EQ(clicks(), 1u);
  EXPECT_EQ(menu->LastVisitScreens, (History{"MainMenu"}));

  menu->OpenMenu("Settings");
  menu->OpenMenu("Settings");
  EXPECT_TRUE(settings->activeSelf()) << "no toggle";
  // One click from the first frame plus one for each Settings call. The repeat is not ignored
  // because opening a panel leaves LastMenu at "MainMenu".
  EXPECT_EQ(clicks(), 3u);
  EXPECT_EQ(menu->LastMenu, "MainMenu") << "panels leave LastMenu";
  menu->OpenMenu("ExitSettings");
  EXPECT_FALSE(settings->activeSelf());

  menu->OpenMenu("WeaponStore");
  menu->OpenMenu("CashStore");
  menu->BackButtonPressed();
  EXPECT_EQ(menu->LastMenu, "");
  // Taken after the back step, so the check below holds whether or not going back clicks.
  const size_t before = clicks();
  menu->OpenMenu("WeaponStore");
  EXPECT_EQ(clicks(), before + 1) << "after a back step the same id opens again";
  // The back step removed CashStore and left MainMenu, WeaponStore; reopening WeaponStore appends
  // it a second time instead of reusing the entry.
  EXPECT_EQ(menu->LastVisitScreens, (History{"MainMenu", "WeaponStore", "WeaponStore"}))
      << "the history grows with every forward move";
}

TEST_F(MainUIControllerTest, BackFromThreeScreensThenTheQuitPanel) {
  start();
  makeAdManagers();
  menu->OpenMenu("WeaponStore");
  menu->OpenMenu("CashStore");
  EXPECT_EQ(shownScreens(), "001");
  // A marker text: it can only turn into "0", the Lion's price, if the back step really redraws
  // the carousel.
  carousel->VehiclePriceText->setText("stale");

  menu->BackButtonPressed();
  EXPECT_EQ(shownScreens(), "010");
  EXPECT_EQ(carousel->VehiclePriceText->text(), "0") << "the carousel is redrawn (Lion)";
  EXPECT_EQ(menu->LastVisitScreens, (History{"MainMenu", "WeaponStore"}));

  menu->BackButtonPressed();
  EXPECT_EQ(shownScreens(), "100");
  EXPECT_FALSE(exitPanel->activeSelf());

  // Only MainMenu is left in the history here, so this third step opens the quit panel instead of
  // changing the screen.
  menu->BackButtonPressed();
  EXPECT_TRUE(exitPanel->activeSelf());
  EXPECT_EQ(adRequests("QuitPauseMenuAd"), 1u);
  menu->NoBtnPressed();
  EXPECT_FALSE(exitPanel->activeSelf());
  EXPECT_EQ(engine().events().count("assets.release"), 1u);
  // The panel was already closed by No, so the quit request does not depend on the panel being
  // open.
  menu->YesBtnPressed();
  EXPECT_TRUE(engine().services().quitRequested());
}

TEST_F(MainUIControllerTest, ArrivingWithLevelSelectionBuildsTheHistoryBehindIt) {
  start("LevelSelection");
  EXPECT_EQ(shownScreens(), "010");
  // MissionSelection is put in between although it has no screen, so two back steps are needed to
  // reach the main menu.
  EXPECT_EQ(menu->LastVisitScreens, (History{"MainMenu", "MissionSelection", "LevelSelection"}));
  menu->BackButtonPressed();
  EXPECT_EQ(shownScreens(), "000") << "MissionSelection is no screen of the navigator";
  menu->BackButtonPressed();
  EXPECT_EQ(shownScreens(), "100");
}

TEST_F(MainUIControllerTest, ArrivingWithMissionSelectionChangesNoScreen) {
  start("MissionSelection");
  // makeMenu() creates all three screens active, so "111" shows that the navigator touched none of
  // them.
  EXPECT_EQ(shownScreens(), "111") << "the scene's own screens stay as they are";
  EXPECT_TRUE(menu->LastVisitScreens.empty());
  EXPECT_EQ(menu->LastMenu, "");
  EXPECT_EQ(clicks(), 1u);
}

TEST_F(MainUIControllerTest, StartPressedTwiceLoadsOnceOnRealTime) {
  int builds = 0;
  // Must be the scene name that mission() gives its levels, as that is the scene the start button
  // loads.
  engine().registerScene("GamePlay-Light", [&](engine::Engine&) { ++builds; });
  start();
  makeAdManagers();
  engine().setTimeScale(0.0);  // a frozen game must not hold the load back
  menu->OpenMenu("StartGame");
  menu->OpenMenu("StartGame");
  EXPECT_TRUE(loading->activeSelf());
  EXPECT_EQ(adRequests("LevelLoadingAd"), 1u);
  // Both waits count from the button press: 0.45 s is just short of the 0.5 s delay, and 0.45 +
  // 0.2 = 0.65 s is past it.
  engine().runFor(0.45);
  EXPECT_EQ(menu->gameLoad(), nullptr) << "the load waits 0.5 s of real time";
  engine().runFor(0.2);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(engine().activeScene(), "GamePlay-Light");
  // Checked again after the load, so that neither the second press nor the scene change asks for
  // another ad.
  EXPECT_EQ(adRequests("LevelLoadingAd"), 1u);
}

TEST_F(MainUIControllerTest, ToggleStoreTheirKeysAndOnlyMusicStops) {
  start();
  menu->MusicClicked();
  menu->SoundClicked();
  // The default of -1 tells a key that was never written from a stored 0 or 1. Each toggle is read
  // through its literal key and through SoundManager's constant.
  EXPECT_EQ(prefs().getInt("Music", -1), 1);
  EXPECT_EQ(prefs().getInt(SoundManager::kMusicKey, -1), 1);
  EXPECT_EQ(prefs().getInt("Sound", -1), 1);
  EXPECT_EQ(prefs().getInt(SoundManager::kSoundKey, -1), 1);
  EXPECT_EQ(clicks(), 1u) << "the toggles play no click";
  EXPECT_FALSE(SoundController::Instance()->musicAudioSource->isPlaying());
}

TEST_F(MainUIControllerTest, PagesOffersAndTheNoAdsObject) {
  GameLinks links;
  links.privacyPolicyUrl = "https://savannahunt.example/privacy";
  links.storeHost = "https://store.example";
  links.applicationId = "com.savannahunt.test";
  GameLinks::set(links);
  // Stored before start(), so the flag is already there when the menu decides whether to hide the
  // NoAds object.
  prefs().setString(UltimatePluginManager::kRemoveAdsKey, "true");
  start();
  EXPECT_FALSE(noAds->activeSelf());

  menu->OpenMenu("RateUs");
  menu->PrivacyPolicyURL();
  menu->OpenMenu("MoreGames");
  std::vector<std::string> urls;
  for (const engine::Event& e : engine().events().ofKind("url.open")) urls.push_back(e.subject);
  // The whole list is compared, which fixes the order of the two pages and fails if MoreGames
  // opens a third.
  EXPECT_EQ(urls, (std::vector<std::string>{
                      "https://store.example/store/apps/details?id=com.savannahunt.test",
                      "https://savannahunt.example/privacy"}))
      << "the more-games address is empty and opens nothing";

  menu->ShowRewardVideos();
  GenericPopUp* offer = lastPopUp();
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->object().parent(), &menu->object());
  EXPECT_EQ(offer->popUpTitleText->text(), "Free Cash");
  EXPECT_EQ(offer->MsgText->text(), "WATCH VIDEO AD TO GET 200 FREE CASH");
  EXPECT_EQ(offer->ButtonAction, "WatchVideo");
  EXPECT_TRUE(offer->ExitButton->activeSelf());
}

TEST_F(MainUIControllerTest, BasicAndAdvancedMissionsOpenTheirLevelGrid) {
  start();
  // One call must update three places: the mission held by MissionManager, the visible screen and
  // the Mission of the level grid.
  menu->SelectAndLoadAdvancedMission();
  EXPECT_EQ(missions()->GetSelectedMission(), "Advanced Mission");
  EXPECT_EQ(shownScreens(), "010");
  EXPECT_EQ(selection->Mission, "Advanced Mission");
  menu->OpenMenu("MainMenu");
  menu->SelectAndLoadBasicMission();
  EXPECT_EQ(selection->Mission, "Basic Mission");
}

TEST_F(MainUIControllerTest, ButtonsBoundByOperationName) {
  start();
  engine::Button* button = engine().createObject("StoreButton")->addComponent<engine::Button>();
  // The name is what handlerNames() reports, with the argument's quotation marks included, while
  // the lambda is what a click runs. The two are written separately and must be kept in step.
  bindClick(button, menu, "MainUIController.OpenMenu(" + quoted("WeaponStore") + ")",
            [](MainUIController& m) { m.OpenMenu("WeaponStore"); });
  EXPECT_EQ(button->handlerNames(),
            (std::vector<std::string>{"MainUIController.OpenMenu(\"WeaponStore\")"}));
  EXPECT_TRUE(button->click());
  EXPECT_EQ(menu->LastMenu, "WeaponStore");
}

}  // namespace
}  // namespace savanna
