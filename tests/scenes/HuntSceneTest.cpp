#include <gtest/gtest.h>

#include "GameFixture.h"
#include "level/GameManager.h"
#include "level/LevelManager.h"
#include "platform/kits/creature/Creature.h"
#include "progress/MissionManager.h"
#include "progress/StoreManager.h"

namespace scenestest {
namespace {

TEST(HuntScene, FirstLevelFromAFreshStart) {
  Game g;
  ASSERT_TRUE(g.tap("ConsentCanvas/ConsentPanel/AcceptButton"));
  ASSERT_TRUE(g.runUntilScene("MainMenuUI"));
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/BasicMissionButton"));
  ASSERT_TRUE(g.find("MenuCanvas/LevelSelection"));
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Carousel/StartButton"));
  ASSERT_TRUE(g.runUntilScene("GamePlay-Light"));
  g.frames(120);
  auto* game = savanna::GameManager::Instance();
  ASSERT_TRUE(game);
  EXPECT_EQ(game->levelNo, 0);
  EXPECT_EQ(g.errors(), "");
  auto creatures = g.e.findObjectsOfType<engine::Creature>();
  EXPECT_FALSE(creatures.empty());
}

}  // namespace
}  // namespace scenestest
