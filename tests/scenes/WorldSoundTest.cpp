/*
 * Checks what a level lets the player hear and see, without listening to any audio: sounds are
 * read from the engine's event log and voice count, footsteps from a counter, and combat feedback
 * from the HUD. Each test starts in the first level through toFirstLevel and takes the player or a
 * creature from there. Creatures and bursts arrive in their own time, so bounded loops step one
 * frame at a time until they do. Values to compare against are taken just before the action they
 * measure.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "GameFixture.h"
#include "level/CombatFeedback.h"
#include "level/Footsteps.h"
#include "level/GameManager.h"
#include "level/Grenade.h"
#include "level/GrenadeThrower.h"
#include "level/PlayerHealth.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "platform/kits/creature/Creature.h"
#include "progress/AnimalsStoreController.h"

namespace scenestest {
namespace {

TEST(WorldSound, ALevelsCreaturesCallFromWhereTheyStandOverTheAmbience) {
  Game g;
  toFirstLevel(g);
  EXPECT_GE(g.e.events().count("sound.play"), 1u);
  bool ambience = false;
  // The level logs several kinds of sound, so the whole list is searched and one match is enough.
  for (const auto& ev : g.e.events().ofKind("sound.play")) ambience |= ev.subject == "ambience";
  EXPECT_TRUE(ambience) << "the ambience bed starts with the level";

  engine::Creature* creature = nullptr;
  // Creatures may spawn only after the level has started, so up to ten seconds are allowed.
  // Whichever is found last will do.
  for (int i = 0; i < 600 && !creature; ++i) {
    g.frames(1);
    for (auto* c : g.e.findObjectsOfType<engine::Creature>()) creature = c;
  }
  ASSERT_TRUE(creature);
  auto* voice = creature->getComponent<engine::AudioSource>();
  ASSERT_TRUE(voice);
  EXPECT_TRUE(voice->spatial());
  // Counted right before the hit, with no frame in between, so the rise checked below comes from
  // the hit itself.
  const size_t before = g.e.system<engine::AudioSystem>().placedVoices();
  creature->damage(1);  // a hit: the creature calls
  std::string call;
  // Searching backwards from position 0 makes this a prefix test: "call_zebra" passes, "explosion"
  // does not. The last match is kept, which is the newest call in the log.
  for (const auto& ev : g.e.events().ofKind("sound.oneshot"))
    if (ev.subject.rfind("call_", 0) == 0) call = ev.subject;
  EXPECT_EQ(call, "call_" + creature->kind().name);
  EXPECT_GT(g.e.system<engine::AudioSystem>().placedVoices(), before);
  EXPECT_EQ(g.errors(), "");
}

TEST(WorldSound, AGrenadeIsHeardFromWhereItBursts) {
  Game g;
  toFirstLevel(g);
  // Stocks the thrower, so that the throw does not depend on what a fresh install holds.
  g.e.prefs().setInt(savanna::AnimalsStoreController::kTotalGrenadesKey, 3);
  engine::Object* player = savanna::GameManager::Instance()->PlayerObject.get();
  ASSERT_TRUE(player);
  auto* thrower = player->getComponent<savanna::GrenadeThrower>();
  ASSERT_TRUE(thrower);
  savanna::Grenade* grenade = thrower->ThrowGrenade();
  ASSERT_TRUE(grenade);
  // Stops on the very frame the burst is logged, so the newest one-shot sound is still the
  // explosion. A grenade that never bursts ends the wait after five seconds.
  for (int i = 0; i < 5 * 60 && g.e.events().count("grenade.burst") == 0; ++i) g.frames(1);
  ASSERT_EQ(g.e.events().count("grenade.burst"), 1u);
  const auto shots = g.e.events().ofKind("sound.oneshot");
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots.back().subject, "explosion");
  // The detail names the object the sound came from, the same one looked up three seconds later.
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
  // A baseline taken after a second at rest, so steps counted while the player was settling are
  // left out of the walk.
  const int standing = feet->footfalls();
  auto& input = engine::Input::of(g.e);
  // The axis keeps its value until it is set again, so one call holds the player moving for all
  // three seconds.
  input.setAxis("Vertical", 1);
  g.frames(3 * 60);
  const int walked = feet->footfalls() - standing;
  EXPECT_GT(walked, 2) << "footfalls while moving";
  input.setAxis("Vertical", 0);
  // Gives the player a second to come to a halt; a last step while slowing down is allowed, and
  // only the second after it must be silent.
  g.frames(60);
  const int after = feet->footfalls();
  g.frames(60);
  EXPECT_EQ(feet->footfalls(), after) << "none while standing";
}

}  // namespace
}  // namespace scenestest

namespace scenestest {
namespace {

// What a fight shows, in the first level as built: a mark and a bar on a hit,
// a banner with the tally on a kill, the side of a bite, and the death banner.
TEST(CombatFeedback, HitsKillsAndADeathAreShownAsTheyHappen) {
  Game g;
  toFirstLevel(g);
  auto* feedback = g.e.findObjectOfType<savanna::CombatFeedback>();
  ASSERT_TRUE(feedback);
  engine::Creature* zebra = nullptr;
  // Waits for a zebra in particular, because the banner text checked later names it.
  for (int i = 0; i < 600 && !zebra; ++i) {
    g.frames(1);
    for (auto* c : g.e.findObjectsOfType<engine::Creature>())
      if (c->kind().name == "zebra") zebra = c;
  }
  ASSERT_TRUE(zebra);
  engine::Object* player = savanna::GameManager::Instance()->PlayerObject.get();
  // Stand it in view ahead of the camera, then hurt it.
  zebra->transform().setPosition(player->transform().position() +
                                 player->transform().forward() * 6);
  // One frame at the new place before the hit, so that the feedback works from where the zebra now
  // stands.
  g.frames(1);
  // Small enough to leave the zebra alive: the bar needs a hurt animal, and the kill must come
  // later.
  zebra->damage(1);
  g.frames(1);
  EXPECT_TRUE(g.find("HUD/Feedback/HitMarker")) << "the mark shows at the crosshair";
  EXPECT_TRUE(g.find("HUD/Feedback/HurtBar1")) << "a bar shows over the hurt animal";
  g.frames(30);
  EXPECT_FALSE(g.find("HUD/Feedback/HitMarker")) << "and is gone a moment later";

  // One more than what is left kills it whatever its health.
  zebra->damage(zebra->health() + 1);
  g.frames(1);
  // The tally reads one of three, so the earlier hit was not counted, only the kill.
  EXPECT_EQ(feedback->lastBanner(), "ZEBRA 1 / 3");
  EXPECT_EQ(g.text("HUD/Feedback/KillBanner"), "ZEBRA 1 / 3");

  // A fatal blow: the death banner and a beat of slow motion.
  auto* health = player->getComponent<savanna::PlayerHealth>();
  ASSERT_TRUE(health);
  health->DamagePlayer(120);
  g.frames(2);
  EXPECT_EQ(g.text("HUD/Feedback/DeathBanner"), "YOU WERE KILLED");
  EXPECT_LT(g.e.timeScale(), 1.0) << "a moment of slow motion";
  // Frames go on being stepped while the game's time is slowed, so two seconds of them are enough
  // for the slow motion to run out.
  g.frames(120);
  EXPECT_EQ(g.e.timeScale(), 1.0) << "that ends by itself";
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace scenestest
