// The creature renderer's reading of the real game, headless (no GL): what a
// creature does in a level shows in the pose it is drawn in.
#include <gtest/gtest.h>

#include <cmath>

#include "GameFixture.h"
#include "app/desktop/CreatureRenderer.h"
#include "app/desktop/TerrainRenderer.h"
#include "app/look/CreatureMesh.h"
#include "level/GameManager.h"
#include "level/PlayerHealth.h"
#include "platform/kits/creature/Creature.h"
#include "platform/kits/nav/NavMeshAgent.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/Rigidbody.h"
#include "scenes/Appearance.h"

namespace savanna::desktop {
namespace {

using engine::Quat;
using engine::Vec3;
using scenestest::Game;
using scenestest::toFirstLevel;
using scenestest::toMainMenu;

// Model space to the world, as the renderer places a figure.
Vec3 toWorld(const engine::Object& o, Vec3 p) {
  Vec3 f = o.transform().forward();
  // With x first and z second, a forward along +z gives a yaw of 0 and one along +x gives 90
  // degrees. Only the heading is taken, so a pitch or roll of the object does not reach the
  // figure's points.
  float yaw = std::atan2(f.x, f.z) * engine::kRad2Deg;
  return engine::Rigidbody::renderedPosition(o) + Quat::angleAxis(yaw, Vec3::up()) * p;
}

// The terrain's height at (x, z), between its samples.
float terrainAt(engine::Engine& e, float x, float z) {
  return TerrainRenderer::heightAt(e.findObjectsOfType<engine::HeightfieldCollider>(), x, z, 0);
}

TEST(CreatureFigures, AHunterAimsItsRifleAtThePlayerItShoots) {
  Game g;
  toMainMenu(g);
  g.e.loadScene("ArabicScene");
  g.frames(3);
  GameManager* game = GameManager::Instance();
  ASSERT_TRUE(game && game->PlayerObject);
  engine::Object* hunter = g.find("Levels/Level1/Hunters/Hunter1");
  ASSERT_TRUE(hunter);
  auto* creature = hunter->getComponent<engine::Creature>();
  auto* body = game->PlayerObject->getComponent<engine::Rigidbody>();
  // The player starts 16 units to the side of the hunter and 1 above it.
  body->setPosition(hunter->transform().position() + Vec3{16, 1, 0});
  CreatureRenderer figures;
  int frame = 0;
  // Waits up to 1800 frames, 30 seconds on the renderer's clock, and stops at the first attack.
  // The renderer is updated after each game frame, and `frame` runs on into the next loop so that
  // its time never jumps.
  for (; frame < 30 * 60 && creature->attackCount() == 0; ++frame) {
    g.frames(1);
    figures.update(g.e, frame / 60.0);
  }
  ASSERT_GT(creature->attackCount(), 0) << "the hunter never fired";
  for (int i = 0; i < 30; ++i, ++frame) {  // the aim eases in
    g.frames(1);
    figures.update(g.e, frame / 60.0);
  }
  const look::Pose* pose = figures.poseOf(hunter->id());
  ASSERT_TRUE(pose);
  auto* look = hunter->getComponent<scenes::Appearance>();
  auto& model = figures.model(look->model, look->look);
  // The rifle is an index into the pose's bones. A negative one would turn into a huge index in
  // the cast below, so it has to be ruled out first.
  ASSERT_GE(model.skeleton.rifle, 0);
  const look::BonePose& rifle = (*pose)[static_cast<size_t>(model.skeleton.rifle)];
  Vec3 muzzle = toWorld(*hunter, rifle.pos);
  // Sends a second point, one unit ahead of the rifle bone, through the same placement and
  // subtracts the first. The position cancels out and the rifle's direction in the world remains.
  Vec3 along = toWorld(*hunter, rifle.pos + rifle.rot * Vec3::forward()) - muzzle;
  Vec3 toPlayer = game->PlayerObject->transform().position() + Vec3{0, 0.6f, 0} - muzzle;
  EXPECT_LT(engine::angleBetween(along, toPlayer), 12.0f);
  EXPECT_EQ(g.errors(), "");
}

TEST(CreatureFigures, AKilledAnimalFallsAndRestsOnTheGroundItStoodOn) {
  Game g;
  toFirstLevel(g);
  CreatureRenderer figures;
  engine::Creature* zebra = nullptr;
  int frame = 0;
  // Ends on the frame in which a zebra is first found, or after 600 frames. If several are found
  // in that frame, the last one listed is used.
  for (; frame < 600 && !zebra; ++frame) {
    g.frames(1);
    figures.update(g.e, frame / 60.0);
    for (auto* c : g.e.findObjectsOfType<engine::Creature>())
      if (c->kind().name == "zebra") zebra = c;
  }
  ASSERT_TRUE(zebra);
  engine::Object& o = zebra->object();
  for (int i = 0; i < 30; ++i, ++frame) {
    g.frames(1);
    figures.update(g.e, frame / 60.0);
  }
  // One point more than the health it has left, so that a single call kills it.
  zebra->damage(zebra->health() + 1);
  ASSERT_TRUE(zebra->isDead());
  // Read before the fall is played, as the base for the height check at the end. The 90 frames
  // that follow give the fall 1.5 seconds.
  const float ground = engine::Rigidbody::renderedPosition(o).y;
  for (int i = 0; i < 90; ++i, ++frame) {
    g.frames(1);
    figures.update(g.e, frame / 60.0);
  }
  const look::Pose* pose = figures.poseOf(o.id());
  ASSERT_TRUE(pose);
  auto* look = o.getComponent<scenes::Appearance>();
  auto& model = figures.model(look->model, look->look);
  // Measured from the terrain under each point of the body.
  float lowest = 1e9f, highest = -1e9f;
  for (const auto& v : model.mesh.vertices) {
    Vec3 p = toWorld(o, look::skinnedPosition(v, model.skeleton, *pose));
    lowest = std::min(lowest, p.y - terrainAt(g.e, p.x, p.z));
    highest = std::max(highest, p.y);
  }
  EXPECT_GT(lowest, -0.06f) << "sinks into the ground";
  // With the check above, this keeps the lowest point of the body within 0.06 of the terrain on
  // either side.
  EXPECT_LT(lowest, 0.06f) << "floats above the ground";
  // On its side: lower than it stands.
  EXPECT_LT(highest - ground, model.skeleton.standingHeight * 0.75f);
  EXPECT_EQ(g.errors(), "");
}

TEST(CreatureFigures, ThePlayersCharacterFlinchesAtEveryHitNotOnlyTheFirst) {
  Game g;
  toFirstLevel(g);
  GameManager* game = GameManager::Instance();
  ASSERT_TRUE(game && game->PlayerObject);
  auto* health = game->PlayerObject->getComponent<PlayerHealth>();
  ASSERT_TRUE(health);
  CreatureRenderer figures;
  int frame = 0;
  // `frame` is captured by reference, so the renderer's clock runs on across calls and hits.
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i, ++frame) {
      g.frames(1);
      figures.update(g.e, frame / 60.0);
    }
  };
  run(30);
  ASSERT_TRUE(figures.handles(game->PlayerObject->id()));
  for (int hit = 0; hit < 3; ++hit) {
    SCOPED_TRACE(hit);
    health->DamagePlayer(5);
    run(2);
    // Two frames after a hit about 0.03 seconds have passed. If only the first hit restarted the
    // count, the second round would read about 2 seconds here, since 122 frames have gone by
    // before it.
    EXPECT_LT(figures.sinceHitOf(game->PlayerObject->id()), 0.1f);
    run(120);
    EXPECT_GT(figures.sinceHitOf(game->PlayerObject->id()), 1.5f);
  }
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace savanna::desktop
