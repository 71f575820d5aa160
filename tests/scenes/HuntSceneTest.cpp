#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "GameFixture.h"
#include "level/GameManager.h"
#include "level/LevelManager.h"
#include "level/PlayerHealth.h"
#include "level/animalScript.h"
#include "level/waveManager.h"
#include "platform/kits/creature/Creature.h"
#include "platform/kits/nav/NavMesh.h"
#include "platform/kits/nav/NavMeshAgent.h"
#include "platform/kits/nav/NavigationSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "progress/AnimalsStoreController.h"
#include "progress/MissionManager.h"
#include "progress/StoreManager.h"
#include "scenes/LevelTerrain.h"

namespace scenestest {
namespace {

using savanna::AnimalType;
using savanna::GameManager;
using savanna::MissionManager;
using savanna::StoreManager;

// Kills every living animal of a required kind through the creature's damage
// routine, frame after frame, until the level controller decides the end.
void huntUntilTheEnd(Game& g, double seconds = 120) {
  for (int frame = 0; frame < seconds * 60; ++frame) {
    GameManager* game = GameManager::Instance();
    ASSERT_TRUE(game);
    if (game->isMissionComplete || game->isGameOver) return;
    for (auto* record : g.e.findObjectsOfType<savanna::animalScript>()) {
      auto* creature = record->getComponent<engine::Creature>();
      if (!creature || creature->isDead() || !record->waveManager) continue;
      if (record->waveManager->spawnType != savanna::waveManager::typeOfSpawn::levelAnimals)
        continue;
      creature->damage(creature->health() + 1);
    }
    g.frames(1);
  }
  FAIL() << "the level did not end";
}

TEST(HuntScene, FirstLevelPaysUnlocksAndLeadsToTheNext) {
  Game g;
  toMainMenu(g);
  EXPECT_EQ(g.text("MenuCanvas/MainMenu/Coins/Amount"), "100");
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/BasicMissionButton"));
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Grid/Level1"));
  EXPECT_EQ(g.text("MenuCanvas/LevelSelection/Grid/Reward/Amount"), "100");
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Carousel/StartButton"));
  ASSERT_TRUE(g.runUntilScene("GamePlay-Light"));
  g.frames(10);
  EXPECT_TRUE(g.find("Levels/Level1"));
  EXPECT_FALSE(g.find("Levels/Level2"));
  EXPECT_TRUE(g.find("Players/Lion"));
  EXPECT_EQ(g.text("HUD/Objectives/Panel1/Label"), "ZEBRA  0/3");

  huntUntilTheEnd(g);
  ASSERT_TRUE(GameManager::Instance()->isMissionComplete);
  g.frames(4 * 60);
  ASSERT_TRUE(g.find("HUD/CompleteDialog"));
  EXPECT_EQ(g.text("HUD/CompleteDialog/Reward/Amount"), "100");
  EXPECT_EQ(g.text("HUD/CompleteDialog/Stats/Kills"), "3");
  EXPECT_FALSE(g.find("HUD/Controls/PauseButton"));  // nothing resumes behind the dialog
  EXPECT_EQ(StoreManager::Instance()->GetTotalCoins(), 200);
  EXPECT_EQ(MissionManager::Instance()->GetunLockedLevels("Savanna Trail"), 1);

  ASSERT_TRUE(g.tap("HUD/CompleteDialog/NextButton"));
  for (int i = 0; i < 300 && !g.find("Levels/Level2"); ++i) g.frames(1);
  ASSERT_TRUE(g.find("Levels/Level2"));
  g.frames(2);
  EXPECT_EQ(g.text("HUD/Objectives/Panel1/Label"), "Deer  0/2");
  EXPECT_EQ(g.text("HUD/Objectives/Panel2/Label"), "Pig  0/1");
  EXPECT_EQ(g.errors(), "");
}

// A first visit, with no baked mesh kept anywhere: the bake runs behind the
// menu's loading bar, which keeps moving while it works, and the level gets
// the very mesh a bake on the spot gives.
TEST(HuntScene, AFirstVisitBakesItsMeshBehindAMovingLoadingBar) {
  Game g;
  toMainMenu(g);
  savanna::scenes::clearLevelCaches();
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/BasicMissionButton"));
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Grid/Level1"));
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Carousel/StartButton"));
  std::set<float> fills;
  for (int i = 0; i < 600 && g.e.activeScene() != "GamePlay-Light"; ++i) {
    g.frames(1);
    if (engine::Object* fill = g.find("MenuCanvas/LoadingPanel/LoadingBar/Fill"))
      fills.insert(fill->getComponent<engine::Image>()->fillAmount());
  }
  ASSERT_EQ(g.e.activeScene(), "GamePlay-Light");
  const size_t between = static_cast<size_t>(
      std::count_if(fills.begin(), fills.end(), [](float f) { return f > 0.0f && f < 0.9f; }));
  EXPECT_GE(between, 3u) << "the bar moves during the bake";

  const engine::NavMesh* mesh = engine::NavigationSystem::of(g.e).mesh();
  ASSERT_TRUE(mesh);
  const auto& level = shippedContent().levels[0].levels[0];
  auto direct = engine::NavMesh::build(savanna::scenes::groundFor(level)->navGeometry(),
                                       savanna::scenes::levelNavSettings());
  ASSERT_TRUE(direct);
  EXPECT_EQ(mesh->serialize(), direct->serialize());
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace scenestest

namespace scenestest {
namespace {

// The fire control, through the character's attack rays, hurts the creature in
// front of it: the layers, tags and reach the scene gives them fit together.
TEST(HuntScene, TheFireControlHurtsTheCreatureAhead) {
  Game g;
  toFirstLevel(g);
  engine::Creature* zebra = nullptr;
  for (int i = 0; i < 600 && !zebra; ++i) {
    g.frames(1);
    for (auto* c : g.e.findObjectsOfType<engine::Creature>()) {
      if (c->kind().name == "zebra") zebra = c;
    }
  }
  ASSERT_TRUE(zebra);
  engine::Object* player = GameManager::Instance()->PlayerObject.get();
  ASSERT_TRUE(player);
  // Hold the zebra still, just ahead of the player.
  zebra->setEnabled(false);
  if (auto* agent = zebra->getComponent<engine::NavMeshAgent>()) agent->setEnabled(false);
  engine::Transform& pt = player->transform();
  zebra->transform().setPosition(pt.position() + pt.forward() * 1.6f);
  g.frames(2);
  int before = zebra->health();
  ASSERT_TRUE(g.tap("HUD/Controls/FireButton"));
  g.frames(30);
  EXPECT_LT(zebra->health(), before);
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace scenestest

namespace scenestest {
namespace {

// A placed hunter in sight of the player fires bursts that hurt the player.
TEST(HuntScene, AHunterInSightShootsThePlayer) {
  Game g;
  toMainMenu(g);
  g.e.loadScene("ArabicScene");
  g.frames(3);
  GameManager* game = GameManager::Instance();
  ASSERT_TRUE(game && game->PlayerObject);
  engine::Object* hunter = g.find("Levels/Level1/Hunters/Hunter1");
  ASSERT_TRUE(hunter);
  auto* health = game->PlayerObject->getComponent<savanna::PlayerHealth>();
  ASSERT_TRUE(health);
  engine::Vec3 h = hunter->transform().position();
  // Stand the player 16 m from the hunter, in the open.
  auto* body = game->PlayerObject->getComponent<engine::Rigidbody>();
  engine::Vec3 at = h + engine::Vec3{16, 1, 0};
  body->setPosition(at);
  float lowest = health->currentHealth;
  for (int i = 0; i < 30 * 60 && lowest >= 100.0f; ++i) {
    g.frames(1);
    lowest = std::min(lowest, health->currentHealth);
  }
  EXPECT_LT(lowest, 100.0f);
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace scenestest
