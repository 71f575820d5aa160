// The flow of a shipped level as a player lives it: animals that die and come
// back, a character that dies, and leaving a level from its result panel.
#include <gtest/gtest.h>

#include <algorithm>

#include "GameFixture.h"
#include "level/BaseUI.h"
#include "level/BasicBehaviour.h"
#include "level/GameManager.h"
#include "level/GrenadeThrower.h"
#include "level/InGameController.h"
#include "level/LevelManager.h"
#include "level/PlayerHealth.h"
#include "level/animalScript.h"
#include "platform/anim/Animator.h"
#include "platform/core/Ref.h"
#include "platform/input/Input.h"
#include "platform/kits/creature/Creature.h"
#include "platform/kits/nav/NavMeshAgent.h"
#include "platform/ui/Button.h"
#include "progress/AnimalsStoreController.h"
#include "progress/StoreManager.h"

namespace scenestest {
namespace {

using savanna::GameManager;

// An animal killed while a hit holds it still is reborn from the pool free to
// move, and not on its way to where its last life was heading.
TEST(LevelFlow, AnAnimalKilledDuringItsHitStopIsRebornWalking) {
  Game g;
  toFirstLevel(g);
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

// A zebra held still just ahead of the player character.
engine::Creature* zebraAhead(Game& g) {
  engine::Creature* zebra = nullptr;
  for (int i = 0; i < 600 && !zebra; ++i) {
    g.frames(1);
    for (auto* c : g.e.findObjectsOfType<engine::Creature>()) {
      if (c->kind().name == "zebra") zebra = c;
    }
  }
  if (!zebra) return nullptr;
  zebra->setEnabled(false);
  if (auto* agent = zebra->getComponent<engine::NavMeshAgent>()) agent->setEnabled(false);
  engine::Transform& pt = GameManager::Instance()->PlayerObject->transform();
  zebra->transform().setPosition(pt.position() + pt.forward() * 1.6f);
  g.frames(2);
  return zebra;
}

// Every route to an attack, a jump and a throw: the fire control's button, the
// keyboard's F (the host maps a click in the world and the gamepad onto the
// button), the jump button, and the grenade control's script.
void attackJumpAndThrow(Game& g) {
  engine::Input& input = engine::Input::of(g.e);
  input.setButton("Attack", true);
  g.frames(1);
  input.setButton("Attack", false);
  g.frames(80);
  input.setKey(engine::Key::F, true);
  g.frames(1);
  input.setKey(engine::Key::F, false);
  g.frames(80);
  input.setButton("Jump", true);
  g.frames(1);
  input.setButton("Jump", false);
  GameManager::Instance()->PlayerObject->getComponent<savanna::GrenadeThrower>()->ThrowGrenade();
  g.frames(1);
}

// Once the character has died it neither attacks, jumps nor throws, so nothing
// it does in the seconds before the failure report wins the level.
TEST(LevelFlow, ADeadCharacterNeitherAttacksJumpsNorThrows) {
  Game g;
  toFirstLevel(g);
  engine::Creature* zebra = zebraAhead(g);
  ASSERT_TRUE(zebra);
  engine::Object* player = GameManager::Instance()->PlayerObject.get();
  auto* anim = player->getComponent<savanna::BasicBehaviour>()->GetAnim();
  ASSERT_TRUE(anim);
  const int grenades = savanna::AnimalsStoreController::Instance()->GetGrenadeCount();
  ASSERT_GT(grenades, 0);

  // Alive, the same presses hurt, jump and throw.
  int health = zebra->health();
  g.e.events().clear();
  attackJumpAndThrow(g);
  EXPECT_LT(zebra->health(), health);
  EXPECT_TRUE(anim->getBool("Jump"));
  EXPECT_EQ(g.e.events().ofKind("grenade.throw").size(), 1u);
  g.frames(3 * 60);  // landed, grenade gone

  player->getComponent<savanna::PlayerHealth>()->DamagePlayer(1000.0f);
  health = zebra->health();
  const int coins = savanna::StoreManager::Instance()->GetTotalCoins();
  g.e.events().clear();
  attackJumpAndThrow(g);
  EXPECT_FALSE(anim->getBool("Jump"));
  g.frames(30);
  EXPECT_EQ(zebra->health(), health);
  EXPECT_FALSE(anim->getBool("attackClaws"));
  EXPECT_TRUE(g.e.events().ofKind("grenade.throw").empty());
  EXPECT_TRUE(g.e.events().ofKind("grenade.offer").empty());
  EXPECT_EQ(savanna::AnimalsStoreController::Instance()->GetGrenadeCount(), grenades - 1);

  g.frames(6 * 60);
  EXPECT_TRUE(GameManager::Instance()->isGameOver);
  EXPECT_FALSE(GameManager::Instance()->isMissionComplete);
  EXPECT_TRUE(g.find("HUD/FailDialog"));
  EXPECT_EQ(savanna::StoreManager::Instance()->GetTotalCoins(), coins);
  EXPECT_EQ(g.errors(), "");
}

// The in-level coordinator's failure: its panel is built from its template and
// revealed. Returns the frames from the call to the freeze that ends the reveal.
int failAndRevealUntilFrozen(Game& g) {
  savanna::InGameController::Instance()->LevelFailed();
  int frames = 0;
  while (g.e.timeScale() > 0.0 && frames < 20 * 60) {
    g.frames(1);
    ++frames;
  }
  return frames;
}

engine::Button* replayButton(Game& g) {
  for (auto* panel : g.e.findObjectsOfType<savanna::BaseUI>()) {
    if (engine::Object* o = panel->object().find("MainPanel/ReplayButton"))
      return o->getComponent<engine::Button>();
  }
  return nullptr;
}

// RESTART tapped in the last frames of the failure reveal (the load takes only
// a frame or two here, so the taps straddle the reveal's closing freeze): the
// level loaded runs, it does not start frozen.
TEST(LevelFlow, RestartDuringTheFailureRevealStartsALevelThatRuns) {
  int freezeAt = 0;
  {
    Game g;
    toFirstLevel(g);
    freezeAt = failAndRevealUntilFrozen(g);
    ASSERT_LT(freezeAt, 20 * 60) << "the failure reveal never froze the game";
    ASSERT_TRUE(replayButton(g));
  }
  for (int early = 0; early <= 3; ++early) {
    Game g;
    toFirstLevel(g);
    savanna::InGameController::Instance()->LevelFailed();
    g.frames(freezeAt - 1 - early);
    ASSERT_EQ(g.e.timeScale(), 1.0);
    engine::Button* replay = replayButton(g);
    ASSERT_TRUE(replay && replay->object().activeInHierarchy()) << early;
    g.e.events().clear();
    ASSERT_TRUE(replay->click());
    for (int i = 0; i < 300 && g.e.events().ofKind("scene.load").empty(); ++i) g.frames(1);
    ASSERT_FALSE(g.e.events().ofKind("scene.load").empty()) << "no new level was loaded";
    g.frames(3 * 60);
    EXPECT_EQ(g.e.timeScale(), 1.0) << "tapped " << early << " frames before the freeze";
    EXPECT_EQ(g.errors(), "");
  }
}

}  // namespace
}  // namespace scenestest
