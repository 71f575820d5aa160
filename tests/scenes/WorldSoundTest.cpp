#include <gtest/gtest.h>

#include <set>
#include <string>

#include "GameFixture.h"
#include "level/Footsteps.h"
#include "level/GameManager.h"
#include "level/Grenade.h"
#include "level/GrenadeThrower.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "platform/kits/creature/Creature.h"
#include "progress/AnimalsStoreController.h"

namespace scenestest {
namespace {

// The first level of the main mission, from a fresh install, by the real buttons.
void toFirstLevel(Game& g) {
  ASSERT_TRUE(g.tap("ConsentCanvas/ConsentPanel/AcceptButton"));
  ASSERT_TRUE(g.runUntilScene("MainMenuUI"));
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/BasicMissionButton"));
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Grid/PlayButton"));
  ASSERT_TRUE(g.runUntilScene("GamePlay-Light"));
}

TEST(WorldSound, ALevelsCreaturesCallFromWhereTheyStandOverTheAmbience) {
  Game g;
  toFirstLevel(g);
  EXPECT_GE(g.e.events().count("sound.play"), 1u);
  bool ambience = false;
  for (const auto& ev : g.e.events().ofKind("sound.play")) ambience |= ev.subject == "ambience";
  EXPECT_TRUE(ambience) << "the ambience bed starts with the level";

  engine::Creature* creature = nullptr;
  for (int i = 0; i < 600 && !creature; ++i) {
    g.frames(1);
    for (auto* c : g.e.findObjectsOfType<engine::Creature>()) creature = c;
  }
  ASSERT_TRUE(creature);
  auto* voice = creature->getComponent<engine::AudioSource>();
  ASSERT_TRUE(voice);
  EXPECT_TRUE(voice->spatial());
  const size_t before = g.e.system<engine::AudioSystem>().placedVoices();
  creature->damage(1);  // a hit: the creature calls
  std::string call;
  for (const auto& ev : g.e.events().ofKind("sound.oneshot"))
    if (ev.subject.rfind("call_", 0) == 0) call = ev.subject;
  EXPECT_EQ(call, "call_" + creature->kind().name);
  EXPECT_GT(g.e.system<engine::AudioSystem>().placedVoices(), before);
  EXPECT_EQ(g.errors(), "");
}

TEST(WorldSound, AGrenadeIsHeardFromWhereItBursts) {
  Game g;
  toFirstLevel(g);
  g.e.prefs().setInt(savanna::AnimalsStoreController::kTotalGrenadesKey, 3);
  engine::Object* player = savanna::GameManager::Instance()->PlayerObject.get();
  ASSERT_TRUE(player);
  auto* thrower = player->getComponent<savanna::GrenadeThrower>();
  ASSERT_TRUE(thrower);
  savanna::Grenade* grenade = thrower->ThrowGrenade();
  ASSERT_TRUE(grenade);
  for (int i = 0; i < 5 * 60 && g.e.events().count("grenade.burst") == 0; ++i) g.frames(1);
  ASSERT_EQ(g.e.events().count("grenade.burst"), 1u);
  const auto shots = g.e.events().ofKind("sound.oneshot");
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots.back().subject, "explosion");
  EXPECT_EQ(shots.back().detail, "GrenadeBlast");
  g.frames(3 * 60);
  EXPECT_EQ(g.find("GrenadeBlast"), nullptr) << "the emitter goes once the blast is over";
}

}  // namespace
}  // namespace scenestest

namespace scenestest {
namespace {

TEST(WorldSound, ThePlayerIsHeardStepByStrideOnlyWhileMoving) {
  Game g;
  toFirstLevel(g);
  engine::Object* player = savanna::GameManager::Instance()->PlayerObject.get();
  ASSERT_TRUE(player);
  auto* feet = player->getComponent<savanna::Footsteps>();
  ASSERT_TRUE(feet);
  g.frames(60);
  const int standing = feet->footfalls();
  auto& input = engine::Input::of(g.e);
  input.setAxis("Vertical", 1);
  g.frames(3 * 60);
  const int walked = feet->footfalls() - standing;
  EXPECT_GT(walked, 2) << "footfalls while moving";
  input.setAxis("Vertical", 0);
  g.frames(60);
  const int after = feet->footfalls();
  g.frames(60);
  EXPECT_EQ(feet->footfalls(), after) << "none while standing";
}

}  // namespace
}  // namespace scenestest
