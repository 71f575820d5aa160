// The first level teaches the sprint: the animals it asks for outrun a
// character at a run while they are fresh, a sprint keeps up with them, and
// once they tire a run is enough to catch them.
#include <gtest/gtest.h>

#include <set>

#include "GameFixture.h"
#include "level/CharacterLocomotion.h"
#include "level/GameManager.h"
#include "level/LevelManager.h"
#include "platform/kits/creature/Creature.h"

namespace scenestest {
namespace {

using savanna::GameManager;

TEST(FirstLevel, ItsPreyNeedsASprintWhenFreshAndARunOnceTired) {
  Game g;
  toFirstLevel(g);
  GameManager* game = GameManager::Instance();
  ASSERT_TRUE(game && game->PlayerObject && game->levelManager);
  auto* legs = game->PlayerObject->getComponent<savanna::CharacterLocomotion>();
  ASSERT_TRUE(legs);
  std::set<std::string> asked;
  for (const auto& h : game->levelManager->totalHunt) asked.insert(h.Name);
  ASSERT_FALSE(asked.empty());

  std::set<std::string> checked;
  for (int frame = 0; frame < 600 && checked.size() < asked.size(); ++frame) {
    g.frames(1);
    for (engine::Creature* c : g.e.findObjectsOfType<engine::Creature>()) {
      const engine::CreatureKind& k = c->kind();
      if (checked.count(k.name)) continue;
      if (!asked.count(k.name)) continue;
      checked.insert(k.name);
      SCOPED_TRACE(k.name);
      EXPECT_GT(k.runSpeed, legs->runMetresPerSecond) << "a fresh one outruns a run";
      EXPECT_LT(k.runSpeed, legs->sprintMetresPerSecond) << "a sprint keeps up with it";
      EXPECT_GT(k.sprintSeconds, 0.0f) << "it tires";
      EXPECT_LT(k.runSpeed * k.tiredSpeedFactor, legs->runMetresPerSecond * 0.85f)
          << "a tired one is caught at a run";
    }
  }
  EXPECT_EQ(checked.size(), asked.size()) << "every kind asked for was seen";
}

}  // namespace
}  // namespace scenestest
