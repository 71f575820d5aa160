/*
 * Plays the shipped game from the outside: taps go to named paths in the interface, frames are
 * stepped by hand, and the checks read back labels, objects, coins and saved values. Each test
 * makes its own Game and first brings it to a known place with toMainMenu or toFirstLevel; from
 * there a tap or a loadScene leads on. The frames run after a step matter, because a scene or
 * dialog is looked for only once it has had time to appear. Saved values that a scene reads while
 * opening are therefore written before it loads. Frame counts assume sixty to the second.
 */
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "level/GameManager.h"
#include "level/GamePlayScript.h"
#include "level/LevelManager.h"
#include "platform/kits/creature/Creature.h"
#include "platform/physics/Rigidbody.h"
#include "progress/AnimalsStoreController.h"
#include "progress/MissionManager.h"
#include "progress/StoreManager.h"

namespace scenestest {
namespace {

using savanna::AnimalsStoreController;
using savanna::GameManager;
using savanna::MissionManager;
using savanna::StoreManager;

// A fresh Game is built per scene, so one scene's leftovers cannot hide or cause trouble in the
// next. The 600 frames are the ten seconds of the title.
TEST(Scenes, EachBuildsFromTheShippedContentAndRunsTenSecondsCleanly) {
  for (const char* scene :
       {"Starter", "MainMenuUI", "GamePlay-Light", "ArabicScene", "GamePlay", "LevelSelection"}) {
    SCOPED_TRACE(scene);
    Game g;
    // A new Game already stands on Starter, so that scene is checked as it comes; the others are
    // loaded by name from the main menu.
    if (std::string_view(scene) != "Starter") {
      toMainMenu(g);
      g.e.loadScene(scene);
      g.frames(2);
    }
    // Checked twice: here that the load took effect, and after the run that the scene did not move
    // on by itself. An ASSERT leaves the whole test, so a failed load also skips the scenes after
    // it.
    ASSERT_EQ(g.e.activeScene(), scene);
    g.frames(600);
    EXPECT_EQ(g.e.activeScene(), scene);
    EXPECT_EQ(g.errors(), "");
  }
}

TEST(Scenes, SurvivalScenePlaysTheSurvivalMissionWhateverWasSelected) {
  Game g;
  toMainMenu(g);
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/ModesButton"));
  g.frames(1);
  ASSERT_TRUE(g.find("MenuCanvas/MissionSelectionLayer"));
  ASSERT_TRUE(g.tap("MenuCanvas/MissionSelectionLayer/SurvivalButton"));
  ASSERT_TRUE(g.runUntilScene("ArabicScene"));
  g.frames(2);
  EXPECT_EQ(MissionManager::Instance()->GetSelectedMission(), "Survival Mission");
  EXPECT_EQ(g.text("HUD/Objectives/Panel1/Label"), "Hunter  0/3");
  // The expected text depends on the two frames run above; a longer wait before this check would
  // let the clock move on.
  EXPECT_EQ(g.text("HUD/Clock"), "01:59");
  // Back from the mode layer reaches the main menu.
  EXPECT_EQ(g.errors(), "");
}

TEST(Scenes, ModeLayerBackReachesTheMainMenu) {
  Game g;
  toMainMenu(g);
  // A level that ends with "MissionSelection" in the history lands on the layer.
  MissionManager::Instance()->CurrentMenu = "MissionSelection";
  // The menu is chosen as the scene opens, so CurrentMenu has to be set before this load. It lives
  // in the manager and outlasts the scene change.
  g.e.loadScene("MainMenuUI");
  g.frames(3);
  ASSERT_TRUE(g.find("MenuCanvas/MissionSelectionLayer"));
  EXPECT_FALSE(g.find("MenuCanvas/MainMenu"));
  ASSERT_TRUE(g.tap("MenuCanvas/MissionSelectionLayer/BackButton"));
  g.frames(1);
  EXPECT_TRUE(g.find("MenuCanvas/MainMenu"));
  // And from the main menu's modes button.
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/ModesButton"));
  g.frames(1);
  ASSERT_TRUE(g.tap("MenuCanvas/MissionSelectionLayer/BackButton"));
  g.frames(1);
  EXPECT_TRUE(g.find("MenuCanvas/MainMenu"));
  EXPECT_FALSE(g.find("MenuCanvas/MissionSelectionLayer"));
}

TEST(Scenes, APurchaseWithExactlyEnoughCash) {
  Game g;
  toMainMenu(g);
  auto* arsenal = AnimalsStoreController::Instance();
  int price = arsenal->GetWeaponPrice("Tiger");
  // A fresh install holds 100 coins, so a dearer animal is needed for the top-up below to be a
  // positive amount.
  ASSERT_GT(price, 100);
  // Adds just the difference, leaving the purse equal to the price: with 100 coins and a price of
  // 500 it would add 400.
  StoreManager::Instance()->addCoins(price - StoreManager::Instance()->GetTotalCoins());
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/StoreButton"));
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Carousel/NextButton"));
  // The label shows that one step of the carousel landed on the Tiger, so the tap on Buy concerns
  // the animal whose price was read.
  EXPECT_EQ(g.text("MenuCanvas/LevelSelection/Carousel/Price/Amount"), std::to_string(price));
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Carousel/BuyButton"));
  EXPECT_EQ(StoreManager::Instance()->GetTotalCoins(), 0);
  EXPECT_EQ(arsenal->GetWeaponStatus("Tiger"), "Purchase");
  // Buying also equips, with no further tap; the level at the end of this test relies on it.
  EXPECT_EQ(arsenal->GetEquipedWeapon(), "Tiger");
  // One coin short buys nothing.
  int next = arsenal->GetWeaponPrice("White Tiger");
  // The first purchase left the purse at 0, so this sum is the whole balance and falls short by
  // exactly one.
  StoreManager::Instance()->addCoins(next - 1);
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Carousel/NextButton"));
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Carousel/BuyButton"));
  EXPECT_EQ(StoreManager::Instance()->GetTotalCoins(), next - 1);
  EXPECT_EQ(arsenal->GetWeaponStatus("White Tiger"), "NON");
  EXPECT_TRUE(g.find("MenuCanvas/PopUp/Dialog"));  // not enough cash

  // The level then plays the equipped character.
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Grid/PlayButton"));
  ASSERT_TRUE(g.runUntilScene("GamePlay-Light"));
  g.frames(2);
  // The carousel was left on the White Tiger, yet the Tiger plays: what counts is the equipped
  // animal, not the one on show.
  EXPECT_TRUE(g.find("Players/Tiger"));
  EXPECT_FALSE(g.find("Players/Lion"));
}

TEST(Scenes, ATimedLevelFailsWhenTheClockRunsOut) {
  Game g;
  toMainMenu(g);
  // The third level of the first mission is timed; unlock it as two completions would.
  g.e.prefs().setInt("Savanna Trail", 2);
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/BasicMissionButton"));
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Grid/Level3"));
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Grid/PlayButton"));
  ASSERT_TRUE(g.runUntilScene("GamePlay-Light"));
  const auto& level = shippedContent().levels[0].levels[2];
  ASSERT_TRUE(level.timed);
  // Noted before the clock runs out, to show further down that a failed level pays nothing.
  int coins = StoreManager::Instance()->GetTotalCoins();
  // Seconds become frames, with three seconds to spare for the fail dialog to come up: a limit of
  // 90 would give 5400 + 180 = 5580 frames.
  g.frames(static_cast<int>(level.timeLimit * 60) + 3 * 60);
  ASSERT_TRUE(GameManager::Instance()->isGameOver);
  ASSERT_TRUE(g.find("HUD/FailDialog"));
  EXPECT_EQ(g.text("HUD/Clock"), "00:00");
  EXPECT_EQ(g.text("HUD/FailDialog/Stats/Time"), "00:00");
  EXPECT_TRUE(g.find("HUD/FailDialog/RestartButton"));
  EXPECT_FALSE(g.find("HUD/Controls/PauseButton"));
  EXPECT_EQ(StoreManager::Instance()->GetTotalCoins(), coins);
  // Still the 2 written at the start: failing neither unlocks the next level nor takes one away.
  EXPECT_EQ(MissionManager::Instance()->GetunLockedLevels("Savanna Trail"), 2);
  // Restart plays the same level again.
  ASSERT_TRUE(g.tap("HUD/FailDialog/RestartButton"));
  // The pause button is missing while the fail dialog is up, so its return marks the restarted
  // level. The wait gives up after 300 frames.
  for (int i = 0; i < 300 && !g.find("HUD/Controls/PauseButton"); ++i) g.frames(1);
  EXPECT_TRUE(g.find("Levels/Level3"));
  EXPECT_EQ(g.errors(), "");
}

TEST(Scenes, DrivingModeFromTheMainMenu) {
  Game g;
  toMainMenu(g);
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/DrivingButton"));
  ASSERT_TRUE(g.runUntilScene("GamePlay"));
  g.frames(2);
  EXPECT_TRUE(g.find("Level1/Finish"));
  ASSERT_TRUE(g.tap("DrivingHUD/Controls/PauseButton"));
  EXPECT_EQ(g.e.timeScale(), 0.0);
  // This tap lands while the time scale is 0, so the panel has to answer with the game's time
  // stopped.
  ASSERT_TRUE(g.tap("DrivingHUD/PausePanel/RestartButton"));
  ASSERT_TRUE(g.runUntilScene("GamePlay", 120));
  EXPECT_EQ(g.errors(), "");
}

TEST(Scenes, LevelSelectionStepsAndStartsTheChosenLevel) {
  Game g;
  toMainMenu(g);
  // One completed level opens the second, and the panel starts on the newest open one: a stored 1
  // reads as "2/12", and one step back gives "1/12".
  g.e.prefs().setInt("Predator Ridge", 1);
  g.e.loadScene("LevelSelection");
  g.frames(2);
  ASSERT_TRUE(g.tap("LevelSelectionCanvas/Missions/Predator Ridge"));
  EXPECT_EQ(g.text("LevelSelectionCanvas/MissionPanel/Level"), "2/12");
  ASSERT_TRUE(g.tap("LevelSelectionCanvas/MissionPanel/PreviousButton"));
  EXPECT_EQ(g.text("LevelSelectionCanvas/MissionPanel/Level"), "1/12");
  ASSERT_TRUE(g.tap("LevelSelectionCanvas/StartButton"));
  ASSERT_TRUE(g.runUntilScene("GamePlay-Light"));
  g.frames(2);
  // This is the first level's objective, which shows that the stepped-back choice is played rather
  // than the newest level.
  EXPECT_EQ(g.text("HUD/Objectives/Panel1/Label"), "Gazalle  0/4");
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace scenestest

namespace scenestest {
namespace {

TEST(Scenes, TheFirstDailyBonusIsClaimableOnAFreshInstall) {
  Game g;
  toMainMenu(g);
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/DailyBonusButton"));
  ASSERT_TRUE(g.find("DailyBonusCanvas/Window"));
  g.frames(1);
  const auto& day1 = shippedContent().dailyRewards.front();
  // The coin sums below hold only if the first reward is cash, so other content stops the test
  // here.
  ASSERT_EQ(day1.unit, "CASH");
  ASSERT_TRUE(g.tap("DailyBonusCanvas/Window/Days/Day1"));
  EXPECT_EQ(StoreManager::Instance()->GetTotalCoins(), 100 + day1.reward);
  EXPECT_EQ(g.text("DailyBonusCanvas/PopUp/Dialog/Title"), "CONGRATULATIONS");
  // The main menu's own label has to follow the claim while the bonus window is still open,
  // without a reload.
  EXPECT_EQ(g.text("MenuCanvas/MainMenu/Coins/Amount"), std::to_string(100 + day1.reward));
  ASSERT_TRUE(g.tap("DailyBonusCanvas/Window/CloseButton"));
  EXPECT_FALSE(g.find("DailyBonusCanvas"));
  EXPECT_EQ(g.errors(), "");
}

TEST(Scenes, PauseAndTheGrenadeOfferStopAndResumeTheLevel) {
  Game g;
  toFirstLevel(g);
  g.frames(2);
  ASSERT_TRUE(g.tap("HUD/Controls/PauseButton"));
  EXPECT_EQ(g.e.timeScale(), 0.0);
  ASSERT_TRUE(g.tap("HUD/PausePanel/PanelRoot/ResumeButton"));
  EXPECT_EQ(g.e.timeScale(), 1.0);
  EXPECT_FALSE(g.find("HUD/PausePanel"));

  ASSERT_TRUE(g.tap("HUD/Controls/GrenadeOfferButton"));
  EXPECT_EQ(g.e.timeScale(), 0.0);
  // Watching leads to the notice that no video is available; time resumes once that notice is
  // dismissed.
  ASSERT_TRUE(g.tap("HUD/GrenadeVideo/OfferRoot/Offer/Panel/WatchButton"));
  ASSERT_TRUE(g.tap("HUD/GrenadeVideo/NotAvailable/Panel/OkButton"));
  EXPECT_EQ(g.e.timeScale(), 1.0);

  // Two grenades on a fresh install, then the offer.
  ASSERT_TRUE(g.tap("HUD/Controls/GrenadeButton"));
  ASSERT_TRUE(g.tap("HUD/Controls/GrenadeButton"));
  EXPECT_EQ(AnimalsStoreController::Instance()->GetGrenadeCount(), 0);
  // With the count at 0 the same button opens the offer instead of throwing.
  ASSERT_TRUE(g.tap("HUD/Controls/GrenadeButton"));
  EXPECT_TRUE(g.find("HUD/GrenadeVideo/OfferRoot/Offer"));
  ASSERT_TRUE(g.tap("HUD/GrenadeVideo/OfferRoot/Offer/Panel/CloseButton"));
  EXPECT_EQ(g.e.timeScale(), 1.0);

  // The pause panel's home leaves for the main menu, and from there a level is one tap away.
  ASSERT_TRUE(g.tap("HUD/Controls/PauseButton"));
  ASSERT_TRUE(g.tap("HUD/PausePanel/PanelRoot/HomeButton"));
  ASSERT_TRUE(g.runUntilScene("MainMenuUI"));
  // The level was left while paused, so the time scale must be put back on the way out, or the
  // menu would start with time stopped.
  EXPECT_EQ(g.e.timeScale(), 1.0);
  // Whichever menu layer comes up is accepted, as long as it offers a button that leads on to a
  // level.
  EXPECT_TRUE(g.find("MenuCanvas/MainMenu/BasicMissionButton") ||
              g.find("MenuCanvas/LevelSelection/Grid/PlayButton") ||
              g.find("MenuCanvas/MissionSelectionLayer/BasicMissionButton"));
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace scenestest

namespace scenestest {
namespace {

// Every level of every mission builds, stands its player on the ground and
// spawns its first creatures without an error.
TEST(Scenes, EveryLevelOfEveryMissionPlays) {
  // One Game serves all the levels, so each loads over what the previous one left, and errors() is
  // checked after each to name the level at fault.
  Game g;
  toMainMenu(g);
  const auto& c = shippedContent();
  for (size_t m = 0; m < c.missions.size(); ++m) {
    for (size_t i = 0; i < c.missions[m].levels.size(); ++i) {
      SCOPED_TRACE(c.missions[m].name + " level " + std::to_string(i + 1));
      auto* missions = MissionManager::Instance();
      // The stored number of completed levels decides which level the mission selects, so it must
      // be written before SetSelectedMission. With i = 4 the selected index is 4 and the scene
      // holds Levels/Level5.
      g.e.prefs().setInt(c.missions[m].name, static_cast<int>(i));
      missions->SetSelectedMission(c.missions[m].name);
      ASSERT_EQ(missions->SelectedLevel, static_cast<int>(i));
      g.e.loadScene(c.missions[m].levels[i].scene);
      g.frames(2);
      ASSERT_TRUE(g.find("Levels/Level" + std::to_string(i + 1)));
      // Five seconds let the player settle on the ground and the first creatures spawn.
      g.frames(5 * 60);
      GameManager* game = GameManager::Instance();
      ASSERT_TRUE(game && game->PlayerObject);
      engine::Vec3 at = game->PlayerObject->transform().position();
      engine::Vec3 start = game->levelManager->PlayerPos->transform().position();
      EXPECT_NEAR(at.y, start.y, 1.0f);  // on the ground, neither sunk nor fallen
      EXPECT_FALSE(g.e.findObjectsOfType<engine::Creature>().empty());
      EXPECT_EQ(g.errors(), "");
    }
  }
}

TEST(Scenes, ReachingTheFlagCompletesTheDriveAndNextPlaysTheNextLayout) {
  Game g;
  toMainMenu(g);
  g.e.loadScene("GamePlay");
  g.frames(3);
  engine::Object* jeep = g.find("Jeep");
  engine::Object* flag = g.find("Level1/Finish");
  ASSERT_TRUE(jeep && flag);
  engine::Vec3 f = flag->transform().position();
  // The jeep is put at the flag's x and z instead of being driven there; the 90 frames that follow
  // give the finish time to register.
  jeep->getComponent<engine::Rigidbody>()->setPosition({f.x, 0.6f, f.z});
  g.frames(90);
  ASSERT_TRUE(g.find("DrivingHUD/CompleteDialog"));
  EXPECT_EQ(g.e.timeScale(), 0.0);
  ASSERT_TRUE(g.tap("DrivingHUD/CompleteDialog/NextButton"));
  // Waits for the next layout's root object, for at most two seconds.
  for (int i = 0; i < 120 && !g.find("Level2"); ++i) g.frames(1);
  EXPECT_TRUE(g.find("Level2/Finish"));
  EXPECT_EQ(g.text("DrivingHUD/Controls/LevelLabel"), "DRIVE 2");
  EXPECT_EQ(g.errors(), "");
}

// The main menu's tutorial decides on its first frame whether to show its
// hidden layer: for an equipped id of "NON" only, and its steps then advance.
TEST(Scenes, TheMenuTutorialShowsForTheUnsetAnimalOnly) {
  Game g;
  toMainMenu(g);
  EXPECT_FALSE(g.find("MenuCanvas/Tutorial")) << "a fresh install has no equipped id, not \"NON\"";
  g.e.prefs().setString("_Equiped", "NON");
  // The tutorial makes its choice as the menu opens, so the scene is loaded again after the id is
  // stored.
  g.e.loadScene("MainMenuUI");
  g.frames(3);
  ASSERT_TRUE(g.find("MenuCanvas/Tutorial"));
  g.frames(60);  // each step shows after the tutorial's short pause
  EXPECT_TRUE(g.find("MenuCanvas/Tutorial/Step1"));
  ASSERT_TRUE(g.tap("MenuCanvas/Tutorial/NextButton"));
  // The second step comes after the same pause as the first, hence another second.
  g.frames(60);
  EXPECT_FALSE(g.find("MenuCanvas/Tutorial/Step1"));
  EXPECT_TRUE(g.find("MenuCanvas/Tutorial/Step2"));
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace scenestest
