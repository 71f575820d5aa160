// The flow of a shipped level as a player lives it: animals that die and come
// back, a character that dies, and leaving a level from its result panel.
#include <gtest/gtest.h>

#include <algorithm>

#include "GameFixture.h"
#include "level/GameManager.h"
#include "level/LevelManager.h"
#include "level/PlayerHealth.h"
#include "level/animalScript.h"
#include "platform/core/Ref.h"
#include "platform/input/Input.h"
#include "platform/kits/creature/Creature.h"
#include "platform/kits/nav/NavMeshAgent.h"

namespace scenestest {
namespace {

using savanna::GameManager;

// From a fresh install into the first level, by the real buttons.
void intoFirstLevel(Game& g) {
  ASSERT_TRUE(g.tap("ConsentCanvas/ConsentPanel/AcceptButton"));
  ASSERT_TRUE(g.runUntilScene("MainMenuUI"));
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/BasicMissionButton"));
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Grid/PlayButton"));
  ASSERT_TRUE(g.runUntilScene("GamePlay-Light"));
}

// An animal killed while a hit holds it still is reborn from the pool free to
// move, and not on its way to where its last life was heading.
TEST(LevelFlow, AnAnimalKilledDuringItsHitStopIsRebornWalking) {
  Game g;
  intoFirstLevel(g);
  // A zebra on the move, hit until the hit stop holds it.
  engine::Ref<savanna::animalScript> record;
  for (int i = 0; i < 20 * 60 && !(record && record->holding()); ++i) {
    g.frames(1);
    for (auto* r : g.e.findObjectsOfType<savanna::animalScript>()) {
      auto* c = r->getComponent<engine::Creature>();
      if (!c || c->isDead() || c->kind().name != "zebra") continue;
      if (record && record.get() != r) continue;
      engine::NavMeshAgent* agent = c->agent();
      if (!agent || !agent->hasPath()) continue;
      record = r;
      if (!r->holding() && c->health() > 2) c->damage(1);
    }
  }
  ASSERT_TRUE(record && record->holding()) << "no zebra was ever held by a hit";
  auto* zebra = record->getComponent<engine::Creature>();
  engine::NavMeshAgent* agent = zebra->agent();
  ASSERT_TRUE(agent->isStopped());
  const engine::Vec3 oldDestination = agent->destination();
  zebra->damage(zebra->health() + 1);
  ASSERT_TRUE(zebra->isDead());

  // The body lies, goes back to the pool and is spawned again.
  bool reborn = false;
  for (int i = 0; i < 60 * 60 && !reborn; ++i) {
    g.frames(1);
    reborn = zebra->object().activeInHierarchy() && !zebra->isDead();
  }
  ASSERT_TRUE(reborn) << "the zebra's body was never spawned again";
  EXPECT_FALSE(agent->isStopped());
  EXPECT_FALSE(agent->hasPath() && engine::distance(agent->destination(), oldDestination) < 0.5f)
      << "the reborn zebra heads for its last life's destination";
  const engine::Vec3 start = zebra->transform().position();
  float farthest = 0.0f;
  for (int i = 0; i < 20 * 60 && !zebra->isDead(); ++i) {
    g.frames(1);
    farthest = std::max(farthest, engine::distance(zebra->transform().position(), start));
  }
  EXPECT_GT(farthest, 2.0f) << "the reborn zebra never moved";
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace scenestest
