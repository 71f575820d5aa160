/*
 * Starts the game as on a fresh install and follows it through consent to the main menu, then
 * checks that setup rejects malformed content and still succeeds afterwards.
 */
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "progress/AnimalsStoreController.h"
#include "progress/MissionManager.h"
#include "progress/StoreManager.h"

namespace scenestest {
namespace {

using savanna::AnimalsStoreController;
using savanna::MissionManager;
using savanna::StoreManager;

TEST(FirstLaunch, ConsentThenMainMenuWithTheStartingBalanceAndGrenades) {
  Game g;
  ASSERT_EQ(g.e.activeScene(), "Starter");
  ASSERT_TRUE(g.find("ConsentCanvas/ConsentPanel"));
  g.frames(30);
  EXPECT_EQ(g.e.activeScene(), "Starter");  // waits for the player
  ASSERT_TRUE(g.tap("ConsentCanvas/ConsentPanel/AcceptButton"));
  ASSERT_TRUE(g.runUntilScene("MainMenuUI"));
  // Lets the menu run for two frames before its objects and texts are read.
  g.frames(2);
  EXPECT_EQ(StoreManager::Instance()->GetTotalCoins(), 100);
  EXPECT_EQ(AnimalsStoreController::Instance()->GetGrenadeCount(), 2);
  EXPECT_TRUE(g.find("MenuCanvas/MainMenu"));
  EXPECT_FALSE(g.find("MenuCanvas/MissionSelectionLayer"));
  EXPECT_EQ(g.text("MenuCanvas/MainMenu/Coins/Amount"), "100");
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace scenestest

namespace scenestest {
namespace {

TEST(FirstLaunch, SetupRefusesBrokenContentAndStartsFromTheShippedOne) {
  engine::Engine e;
  std::string first, error;
  ContentCopy broken;
  // An empty array is valid JSON but has the wrong type at the top level, so this exercises the
  // check of the content's shape and not the parser.
  broken.writeText("missions.json", "[]");
  EXPECT_FALSE(savanna::scenes::setupGame(e, broken.dir(), first, error));
  // The message must name the full file path, then the place inside the document, then what was
  // expected there.
  EXPECT_EQ(error, (broken.dir() / "missions.json").string() + ": /: expected an object");
  // A refused setup must not leave this scene registered in the engine.
  EXPECT_FALSE(e.hasScene("MainMenuUI"));
  // The same engine is used again on purpose: the failed attempt must not stand in the way of a
  // good one.
  ASSERT_TRUE(savanna::scenes::setupGame(e, shippedContentDir(), first, error)) << error;
  EXPECT_EQ(first, "Starter");
  for (const char* scene :
       {"Starter", "MainMenuUI", "GamePlay-Light", "ArabicScene", "GamePlay", "LevelSelection"}) {
    EXPECT_TRUE(e.hasScene(scene)) << scene;
  }
  for (const char* path :
       {"PrefabUI/PausePanel", "PrefabUI/MissionFailed", "PrefabUI/MissionCompleted", "Level1",
        "Level16", "PluginManagers", "PrefabUI/GenericPopUp", "PrefabUI/GenericPopUpWithCanvas",
        "PrefabUI/HouseAdBanner"}) {
    EXPECT_TRUE(e.hasTemplate(path)) << path;
  }
}

}  // namespace
}  // namespace scenestest
