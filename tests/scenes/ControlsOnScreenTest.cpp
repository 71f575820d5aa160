// Every operation the menus and the level offer a player has a control on
// screen that a tap reaches (shown, clickable, nothing drawn over it), in the
// state where the player would look for it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/UiSystem.h"

namespace scenestest {
namespace {

// The operations of every button a tap at its centre reaches.
std::set<std::string> reachableOperations(Game& g) {
  std::set<std::string> out;
  // Asks the UI system what lies at each button's centre instead of relying on the button's own
  // state. With no UI system the set stays empty, so every operation passed to expectReachable
  // fails with an empty list.
  auto* ui = g.e.findSystem<engine::UiSystem>();
  if (!ui) return out;
  for (engine::Button* b : g.e.findObjectsOfType<engine::Button>()) {
    auto* rect = b->object().getComponent<engine::RectLayout>();
    auto* canvas = b->object().getComponentInParent<engine::Canvas>();
    // A button without a layout, or outside a canvas, has no screen point to probe. The null
    // checks also guard the reads of rect and canvas below.
    if (!b->isClickable() || !rect || !canvas) continue;
    engine::Rect r = rect->worldRect();
    // The centre is worked out in the canvas's space, while buttonAt takes a screen point, hence
    // the conversion. If another button lies on top, buttonAt returns that one and this one is
    // skipped. A rect at x 100 with width 40 is probed at x 120.
    if (ui->buttonAt(canvas->canvasToScreen({r.x + r.width / 2, r.y + r.height / 2})) != b)
      continue;
    // A button can carry several handlers, and an operation can sit on several buttons. The set
    // merges them, so a name in it proves at least one reachable control but not which one.
    for (const std::string& op : b->handlerNames()) out.insert(op);
  }
  return out;
}

// The set is taken afresh on each call, so it describes the screen as the last tap or frame left
// it. EXPECT rather than ASSERT lets one run report each missing operation, along with the full
// list in reach.
void expectReachable(Game& g, const std::vector<std::string>& operations) {
  const std::set<std::string> reachable = reachableOperations(g);
  std::string all;
  for (const std::string& op : reachable) all += "  " + op + "\n";
  for (const std::string& op : operations) {
    EXPECT_TRUE(reachable.count(op)) << op << " has no control in reach; in reach:\n" << all;
  }
}

// The result is compared as exact text with the buttons' handler names, so brackets, quotes and
// arguments count: nav("MusicClicked()") gives MainUIController.MusicClicked().
std::string nav(const std::string& op) {
  return "MainUIController." + op;
}
std::string menu(const std::string& id) {
  return nav("OpenMenu(\"" + id + "\")");
}

TEST(ControlsOnScreen, EveryMenuOperationIsWithinReach) {
  Game g;
  toMainMenu(g);
  // The bonus window is already up when toMainMenu returns, and it is closed here so that the
  // first check sees the bare menu.
  ASSERT_TRUE(g.tap("DailyBonusCanvas/Window/CloseButton"));
  {
    SCOPED_TRACE("main menu");
    expectReachable(g, {nav("SelectAndLoadBasicMission()"), nav("SelectAndLoadAdvancedMission()"),
                        nav("DisablAllScreens()"), menu("WeaponStore"), menu("CashStore"),
                        nav("ShowRewardVideos()"), menu("Settings"), menu("RateUs"),
                        nav("PrivacyPolicyURL()"), menu("MoreGames"), menu("QuitGamePanel"),
                        "DailyBonusIntegration.OpenDailyBonusWindow()",
                        "PauseMenuScript.restartButtonClicked()"});
  }
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/SettingsButton"));
  {
    SCOPED_TRACE("settings");
    expectReachable(g, {nav("MusicClicked()"), nav("SoundClicked()"), menu("ExitSettings")});
  }
  ASSERT_TRUE(g.tap("MenuCanvas/SettingsPanel/CloseButton"));
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/QuitButton"));
  {
    SCOPED_TRACE("quit question");
    expectReachable(g, {nav("YesBtnPressed()"), nav("NoBtnPressed()")});
  }
  ASSERT_TRUE(g.tap("MenuCanvas/ExitPanel/NoButton"));
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/BasicMissionButton"));
  {
    SCOPED_TRACE("level grid and carousel");
    expectReachable(g, {"MissionSelectionUI.LevelSelectionPressed(0)", menu("StartGame"),
                        "MissionSelectionUI.RateUsPop()", "AnimalUIController.NextWeopon()",
                        "AnimalUIController.PreWeapon()", "AnimalUIController.EquipWeapon()",
                        nav("BackButtonPressed()")});
    // The carousel opens on an entry that can be equipped; the buy button is expected one step
    // further along.
    ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Carousel/NextButton"));
    expectReachable(g, {"AnimalUIController.PurchaseWeapon()"});
  }
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/BackButton"));
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/CashStoreButton"));
  {
    SCOPED_TRACE("cash store");
    expectReachable(
        g, {"WeaponSelectionUI.PurchaseWeapon(\"Tiger\")", "WeaponSelectionUI.PurchaseGrenade()",
            "Show(VideoPanel)", nav("BackButtonPressed()")});
    ASSERT_TRUE(g.tap("MenuCanvas/CashStore/WatchVideoButton"));
    expectReachable(g, {"StoreController.watchVideoClicked()", nav("ShowRewardVideos()"),
                        "StoreController.RewardVideoPanelExit()"});
    ASSERT_TRUE(g.tap("MenuCanvas/CashStore/VideoPanel/WatchButton"));
    // Watching closes the video panel and raises a pop-up, which hangs under MainUIController and
    // not under MenuCanvas.
    EXPECT_FALSE(g.find("MenuCanvas/CashStore/VideoPanel"));
    EXPECT_EQ(g.text("MainUIController/PopUp/Dialog/Title"), "Free Cash");
    ASSERT_TRUE(g.tap("MainUIController/PopUp/Dialog/ExitButton"));
    g.frames(90);  // its closing animation
  }
  ASSERT_TRUE(g.tap("MenuCanvas/CashStore/BackButton"));
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/ModesButton"));
  g.frames(1);
  {
    SCOPED_TRACE("mode choice");
    expectReachable(g, {nav("SelectAndLoadBasicMission()"), "MissionSelection.LoadSurvivalMode()",
                        "MissionSelection.LoadLevelMode()", menu("MainMenu")});
  }
  ASSERT_TRUE(g.tap("MenuCanvas/MissionSelectionLayer/LevelModeButton"));
  // The button leads out of the menu scene, so the mission panel can be checked only once the new
  // scene is active.
  ASSERT_TRUE(g.runUntilScene("LevelSelection"));
  {
    SCOPED_TRACE("mission panel");
    expectReachable(g, {"MissionManagerUI.SelectedMission(\"Savanna Trail\")",
                        "MissionManagerUI.SelectPreLevel()", "MissionManagerUI.SelectNextLevel()",
                        "LevelStarter.StartSelectedLevel()", "MissionSelection.BackClicked()"});
  }
  EXPECT_EQ(g.errors(), "");
}

TEST(ControlsOnScreen, TheLevelsPauseMenusAreWithinReachAndLeadHome) {
  Game g;
  toFirstLevel(g);
  g.frames(2);
  {
    SCOPED_TRACE("hunting");
    expectReachable(
        g, {"InGameUIController.PauseMenu()", "PauseMenuScript.pauseBtnClick()",
            "InGameUIController.OpenGrenadeVideoPanel()", "GrenadeThrower.ThrowGrenade()"});
  }
  ASSERT_TRUE(g.tap("HUD/Controls/MenuButton"));
  // Opening the menu freezes game time, so the menu's own buttons have to work at time scale 0.
  EXPECT_EQ(g.e.timeScale(), 0.0);
  {
    SCOPED_TRACE("the scene's pause menu");
    expectReachable(
        g, {"PauseMenuScript.closePauseBtnClick()", "InGameUIController.Home()",
            "PauseMenuScript.HomeButtonClicked()", "PauseMenuScript.restartButtonClicked()"});
    // The opposite check: the control that opened the menu must have dropped out of the set, or
    // the player could press it through the menu.
    const std::set<std::string> reachable = reachableOperations(g);
    EXPECT_FALSE(reachable.count("InGameUIController.PauseMenu()")) << "covered by the menu";
  }
  // Home leaves at once, with the clock running again.
  ASSERT_TRUE(g.tap("HUD/PauseMenu/Panel/HomeButton"));
  // No frames are run between the tap and this check, so the scene change has to be finished when
  // tap returns.
  EXPECT_EQ(g.e.activeScene(), "MainMenuUI");
  EXPECT_EQ(g.e.timeScale(), 1.0);
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace scenestest
